#pragma once
// A patch played through the instrument's exported entry, as a host plays it: the state restored
// as a chunk, a chord held until every voice sounds, then host blocks at 44.1 kHz. Each iteration
// renders one host block; the counters are bench/realtime_counters.h's and "notes".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/plugin_rig.h"
#include "bench/realtime_counters.h"
#include "platform/vst2/host/vst2_session.h"

namespace ostinar::bench {

// What the warm-up must have heard: sound from the held notes, silence with none held, or either
// (a state whose outputs need not be patched to anything audible).
enum class WarmUpCheck { HeldNotesSound, Any };

inline void playChunk(benchmark::State& state, const std::vector<std::uint8_t>& chunk, int firstNote,
                      int notes, int block, WarmUpCheck check = WarmUpCheck::HeldNotesSound) {
    constexpr double kRate = 44100.0;
    constexpr double kWarmUpSeconds = 0.5;  // past every attack, the sequencer and LFOs running
    // Below -120 dB: what is left of the effects' decay with no note held.
    constexpr float kSilence = 1e-6f;
    PrivateDataFolder folder;
    Vst2Session session(OSTINAR_SO,
                        {.sampleRate = kRate, .blockSize = block, .presetChunk = chunk, .playing = true});
    session.holdNotes(firstNote, notes);

    const auto frames = static_cast<std::size_t>(block);
    std::vector<float> left(frames), right(frames);
    float peak = 0.0f;
    for (int done = 0; done < kWarmUpSeconds * kRate; done += block) {
        session.process(left.data(), right.data(), block);
        for (std::size_t i = 0; i < frames; ++i)
            peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    }
    if (check == WarmUpCheck::HeldNotesSound) {
        if (notes > 0 && !(peak > kSilence)) state.SkipWithError("the held notes are silent");
        if (notes == 0 && !(peak < kSilence)) state.SkipWithError("sound with no note held");
    }

    const CpuMeter loop;
    for (auto _ : state) {
        session.process(left.data(), right.data(), block);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    setRealtimeCounters(state, block / kRate, loop);
    state.counters["notes"] = notes;
    session.close();
}

}  // namespace ostinar::bench
