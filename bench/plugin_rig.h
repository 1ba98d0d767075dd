#pragma once
// The instrument library loaded through its exported entry, as a host loads it: a private data
// folder for the plug-in to read and write, and notes played as a host sends them.
#include <benchmark/benchmark.h>
#include <time.h>

#include "engine/jack_names.h"
#include "platform/vst2/host/plugin_loader.h"
#include "platform/vst2/host/private_data_folder.h"

namespace ostinar::bench {

using ostinar::PrivateDataFolder;

// The calling thread's CPU clock: a spinning wait counts, time spent preempted by other programs
// does not.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Opens the instrument and starts it with a patch that sounds: the keyboard gate opens VCA 1's
// envelope at full sustain and oscillator 1's saw goes through VCA 1.
inline void startSoundingPatch(Vst2Plugin& plugin, double rate, int block) {
    plugin.open();
    plugin.setSampleRate(static_cast<float>(rate));
    plugin.setBlockSize(block);
    plugin.resume();
    plugin.setParameter(699, static_cast<float>(outputJackFromName("OUT_TRIGG_CLAVIER")));
    plugin.setParameter(660, static_cast<float>(outputJackFromName("OUT_OSC1_SAW")));
    plugin.setParameter(5, 1.0f);
}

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
