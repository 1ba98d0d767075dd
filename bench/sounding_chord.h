#pragma once
// The instrument as the audio-thread benchmarks play it: loaded through its exported entry with a
// private data folder, started at the host's rate and block size.
#include "bench/plugin_rig.h"
#include "engine/jack_names.h"
#include "platform/vst2/host/vst2_session.h"

namespace ostinar::bench {

// The instrument opened and started with a patch that sounds (the keyboard gate opens VCA 1's
// envelope at full sustain and oscillator 1's saw goes through VCA 1) and a chord of eight notes
// from the next block on.
struct SoundingChord {
    static constexpr double kRate = 44100.0;
    static constexpr int kHostBlock = 512;

    SoundingChord() : session(OSTINAR_SO, {.sampleRate = kRate, .blockSize = kHostBlock}) {
        Vst2Plugin& plugin = session.plugin();
        plugin.setParameter(699, static_cast<float>(outputJackFromName("OUT_TRIGG_CLAVIER")));
        plugin.setParameter(660, static_cast<float>(outputJackFromName("OUT_OSC1_SAW")));
        plugin.setParameter(5, 1.0f);
        for (int n = 0; n < 8; ++n) session.noteOn(48 + 3 * n);
    }

    PrivateDataFolder folder;  // set before the plug-in loads
    Vst2Session session;
};

}  // namespace ostinar::bench
