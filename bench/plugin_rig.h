#pragma once
// The instrument library loaded through its exported entry, as a host loads it: a private data
// folder for the plug-in to read and write, and notes played as a host sends them.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/vst2/host/plugin_loader.h"

namespace ostinar::bench {

// The plug-in reads and writes its data folder: a fresh one, removed at exit.
struct PrivateDataFolder {
    PrivateDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
        ::setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~PrivateDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// A note-on at the start of the next block.
inline void playNote(Vst2Plugin& plugin, int note, int velocity = 100) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(0x90);
    event.midiData[1] = static_cast<char>(note);
    event.midiData[2] = static_cast<char>(velocity);
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    plugin.processEvents(&list);
}

}  // namespace ostinar::bench
