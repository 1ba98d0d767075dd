#pragma once
// The instrument library loaded through its exported entry, as a host loads it: a private data
// folder for the plug-in to read and write, and notes played as a host sends them.
#include <benchmark/benchmark.h>

#include "platform/vst2/host/plugin_loader.h"
#include "platform/vst2/host/private_data_folder.h"

namespace ostinar::bench {

using ostinar::PrivateDataFolder;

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
