// The bus effects on a silent bus. The chorus and the delay stop reading and writing their lines
// once these hold only zeros; their output must stay what running the lines gives, bit for bit,
// through silence, gliding settings and the sound that follows. The twin each one is checked
// against has its lines cleared before every silent block: they held zeros already, so nothing
// changes but that it must run them. The phaser stops running its chains once they hold only
// zeros, and is checked against a twin that always runs them. The filter bank lets its dither
// rest on a silent bus.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <concepts>
#include <functional>
#include <string>
#include <vector>

#include "engine/dsp/dither.h"
#include "engine/engine_constants.h"
#include "engine/modules/chorus.h"
#include "engine/modules/delay.h"
#include "engine/modules/filter_bank.h"
#include "engine/modules/phaser.h"

namespace ostinar {
namespace {

constexpr float kRate = 44100.0f;

float tone(long sample) { return 0.5f * std::sin(0.021f * static_cast<float>(sample)); }

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

template <typename Effect>
using Process = std::function<void(Effect&, float*, float*, float*, int32_t)>;

// Effects that rest on lines of zeros say so, and their twin is made to run its lines by clearing
// them (they held zeros already). The phaser checks its chains at every block instead, and its
// twin runs through a process that never rests.
template <typename Effect>
concept RestsOnLines = requires(Effect& fx) {
    { fx.linesSilent() } -> std::same_as<bool>;
    fx.clear();
};

// One effect and its twin, fed the same blocks.
template <typename Effect>
struct Twins {
    Effect skipping, running;
    long sample = 0;
    // One block of `input` (a function of the sample) through both: `process` for the effect that
    // may rest, `reference` for its twin, whose lines are cleared first when the block is silent
    // and the resting effect's lines hold only zeros.
    void block(const std::function<float(long)>& input, const Process<Effect>& process,
               const Process<Effect>& reference) {
        std::vector<float> in(kBlockSize), l(kBlockSize), r(kBlockSize);
        for (int i = 0; i < kBlockSize; ++i) {
            in[size_t(i)] = input(sample + i);
            l[size_t(i)] = 0.25f * in[size_t(i)];  // the panned signal the chorus mixes into
            r[size_t(i)] = -0.5f * in[size_t(i)];
        }
        bool silent = true;
        for (float x : in) silent &= x == 0.0f;
        if constexpr (RestsOnLines<Effect>) {
            if (silent && skipping.linesSilent()) {
                running.clear();
                EXPECT_FALSE(running.linesSilent());
            }
        }
        std::vector<float> in2 = in, l2 = l, r2 = r;
        process(skipping, in.data(), l.data(), r.data(), kBlockSize);
        reference(running, in2.data(), l2.data(), r2.data(), kBlockSize);
        ASSERT_TRUE(sameBits(l, l2) && sameBits(r, r2) && sameBits(in, in2)) << "sample " << sample;
        sample += kBlockSize;
    }
};

// Sound, silence until the resting effect's lines hold only zeros, settings changed in the
// silence (so glides run through it), more silence, and sound again.
template <typename Effect, typename Settings>
void expectSameThroughSilence(const std::function<void(Effect&)>& init, const Settings& first,
                              const Settings& second,
                              const std::function<void(Effect&, const Settings&)>& command,
                              const Process<Effect>& process, Process<Effect> reference = {}) {
    if (!reference) reference = process;
    Twins<Effect> t;
    init(t.skipping);
    init(t.running);
    command(t.skipping, first);
    command(t.running, first);
    const auto silence = [](long) { return 0.0f; };
    const auto blocks = [&](int count, const std::function<float(long)>& input) {
        for (int b = 0; b < count && !::testing::Test::HasFatalFailure(); ++b)
            t.block(input, process, reference);
    };
    blocks(100, tone);
    if constexpr (RestsOnLines<Effect>) {
        for (int b = 0; b < 20 * int(kRate) / kBlockSize && !t.skipping.linesSilent(); ++b)
            blocks(1, silence);
        ASSERT_TRUE(t.skipping.linesSilent()) << "the lines never came to hold only zeros";
    }
    blocks(50, silence);
    command(t.skipping, second);
    command(t.running, second);
    // Long enough for the slowest glide (the delay's time) to settle to its last bit.
    blocks(8000, silence);
    blocks(400, tone);
    // Short silences between sounds.
    for (int gap : {1, 2, 3, 7, 1, 12}) {
        blocks(gap, silence);
        blocks(2, tone);
    }
}

// The chorus and the phaser take their rate and block size in a settings record.
template <typename Effect, typename Settings>
void initAtTestRate(Effect& fx) {
    Settings config;
    config.sampleRate = kRate;
    config.blockSize = kBlockSize;
    ASSERT_EQ(fx.init(config), 0);
}

TEST(SilentBus, ChorusSkippingItsLinesGivesTheSameOutput) {
    for (int32_t taps : {0, 1, 2}) {
        SCOPED_TRACE("taps " + std::to_string(taps));
        ChorusSettings first, second;
        first.taps = second.taps = taps;
        first.rate = 0.7f, second.rate = 3.1f;
        first.depth = 0.6f, second.depth = -0.9f;
        first.spreadRate = 0.3f, second.spreadRate = 1.7f;
        first.spreadAmount = 1.0f, second.spreadAmount = 3.0f;
        first.delayMs = 12.0f, second.delayMs = 30.0f;
        first.wetDb = -3.0f, second.wetDb = -9.0f;
        first.dryDb = -6.0f, second.dryDb = 0.0f;
        expectSameThroughSilence<ChorusEffect, ChorusSettings>(
            initAtTestRate<ChorusEffect, ChorusSettings>, first, second,
            [](ChorusEffect& fx, const ChorusSettings& s) { fx.handleMessage(s, kChorusCodeSettings); },
            [](ChorusEffect& fx, float* in, float* l, float* r, int32_t n) { fx.process(in, l, r, n); });
    }
}

// A rest leaves the delay factors of the taps it swept to be worked out when the lines run again.
// Taps left out for a while (fewer taps, then more) and a depth that moved meanwhile must still give
// what the full run gives: each tap's factor from where its own sweep stopped, at the depth then.
// The factors and offsets found at a block's last sample place the next block's first reads; the
// delay and spread are short enough that those reads reach the sample just written, so they show.
TEST(SilentBus, ChorusTapsLeftOutInARestComeBackWhereTheyStopped) {
    struct Step {
        int32_t taps;
        float depth, rate;
        int silentBlocks, toneBlocks;
    };
    const Step steps[] = {{2, 0.6f, 0.7f, 60, 0}, {0, -0.8f, 2.3f, 40, 0}, {2, 0.3f, 1.1f, 0, 5},
                          {1, 0.9f, 0.2f, 30, 0}, {2, -0.4f, 4.0f, 0, 5},  {0, 0.5f, 0.5f, 20, 3}};
    Twins<ChorusEffect> t;
    initAtTestRate<ChorusEffect, ChorusSettings>(t.skipping);
    initAtTestRate<ChorusEffect, ChorusSettings>(t.running);
    ChorusSettings s;
    s.taps = 2, s.rate = 0.7f, s.depth = 0.6f, s.spreadRate = 0.3f, s.spreadAmount = 0.0004f;
    s.delayMs = 0.005f, s.wetDb = -3.0f, s.dryDb = -6.0f;
    const auto command = [&] {
        t.skipping.handleMessage(s, kChorusCodeSettings);
        t.running.handleMessage(s, kChorusCodeSettings);
    };
    const Process<ChorusEffect> process = [](ChorusEffect& fx, float* in, float* l, float* r, int32_t n) {
        fx.process(in, l, r, n);
    };
    const auto blocks = [&](int count, const std::function<float(long)>& input) {
        for (int b = 0; b < count && !::testing::Test::HasFatalFailure(); ++b)
            t.block(input, process, process);
    };
    const auto silence = [](long) { return 0.0f; };
    command();
    blocks(50, tone);
    for (int b = 0; b < 20 * int(kRate) / kBlockSize && !t.skipping.linesSilent(); ++b) blocks(1, silence);
    ASSERT_TRUE(t.skipping.linesSilent()) << "the lines never came to hold only zeros";
    for (const Step& step : steps) {
        SCOPED_TRACE("taps " + std::to_string(step.taps) + " at sample " + std::to_string(t.sample));
        s.taps = step.taps, s.depth = step.depth, s.rate = step.rate;
        command();
        blocks(step.toneBlocks, tone);
        blocks(step.silentBlocks, silence);
        if (step.toneBlocks > 0) {
            // After sound the lines need their whole length of zeros before they rest again.
            for (int b = 0; b < 20 * int(kRate) / kBlockSize && !t.skipping.linesSilent(); ++b)
                blocks(1, silence);
            blocks(10, silence);
        }
    }
}

TEST(SilentBus, DelaySkippingItsLinesGivesTheSameOutput) {
    DelaySettings first, second;
    first.timeLeftMs = 40.0f, second.timeLeftMs = 55.0f;
    first.timeRightMs = 60.0f, second.timeRightMs = 25.0f;
    first.feedbackLeftDb = first.feedbackRightDb = -6.0f;
    second.feedbackLeftDb = second.feedbackRightDb = -3.0f;
    first.crossIntoLeftDb = first.crossIntoRightDb = -20.0f;
    second.crossIntoLeftDb = second.crossIntoRightDb = -12.0f;
    first.wetDb = -3.0f, second.wetDb = -8.0f;
    first.dryDb = 0.0f, second.dryDb = -4.0f;
    expectSameThroughSilence<DelayEffect, DelaySettings>(
        [](DelayEffect& fx) { ASSERT_EQ(fx.init(int32_t(kRate)), 0); }, first, second,
        [](DelayEffect& fx, const DelaySettings& s) { fx.handleMessage(s, kDelayCodeSettings); },
        // The delay runs on the stereo buffers in place; the mono input only feeds them.
        [](DelayEffect& fx, float*, float* l, float* r, int32_t n) { fx.process(l, r, l, r, n); });
}

TEST(SilentBus, PhaserRestingOnSilenceGivesTheSameOutput) {
    for (int32_t stages : {6, 12}) {
        SCOPED_TRACE("stages " + std::to_string(stages));
        const PhaserSettings first{.stages = stages,
                                   .centreHz = 600.0f,
                                   .rate = 0.4f,
                                   .depth = 0.8f,
                                   .feedback = 0.7f,
                                   .stereo = 0.3f,
                                   .wetDb = -2.0f,
                                   .dryDb = -5.0f};
        const PhaserSettings second{.stages = stages,
                                    .centreHz = 2500.0f,
                                    .rate = 5.3f,
                                    .depth = -0.5f,
                                    .feedback = -0.9f,
                                    .stereo = 0.9f,
                                    .wetDb = -7.0f,
                                    .dryDb = 0.0f};
        expectSameThroughSilence<PhaserEffect, PhaserSettings>(
            initAtTestRate<PhaserEffect, PhaserSettings>, first, second,
            [](PhaserEffect& fx, const PhaserSettings& s) { fx.handleMessage(s, kPhaserCodeSettings); },
            [](PhaserEffect& fx, float* in, float* l, float* r, int32_t n) { fx.process(in, l, r, n); },
            [](PhaserEffect& fx, float* in, float* l, float* r, int32_t n) {
                fx.processRunning(in, l, r, n);
            });
    }
}

// Sound, then silence: the bank's output comes to exact zeros (what lets the effects after it
// rest) within four seconds, and sound after that goes through as it does through a fresh bank.
TEST(SilentBus, FilterBankComesToExactSilenceAndPlaysOnAfterIt) {
    const auto prepare = [](FilterBankEffect& bank) {
        ASSERT_EQ(bank.init(int32_t(kRate)), 0);
        for (int32_t b = 0; b < FilterBankEffect::kBands; ++b) {
            FilterBankSettings s;
            s.band = b;
            s.quality = 0.9f;
            s.gainDb = b % 2 == 0 ? 12.0f : -9.0f;
            bank.handleMessage(s, kFilterBankCodeBand);
        }
        bank.setSampleRate(kRate);
    };
    FilterBankEffect bank, fresh;
    prepare(bank);
    prepare(fresh);
    std::vector<float> block(kBlockSize);
    long sample = 0;
    for (; sample < long(kRate) / 4; sample += kBlockSize) {
        for (int i = 0; i < kBlockSize; ++i) block[size_t(i)] = tone(sample + i);
        bank.process(block.data(), kBlockSize);
    }
    long zeroFrom = -1;
    for (long end = sample + 4 * long(kRate); sample < end; sample += kBlockSize) {
        std::fill(block.begin(), block.end(), 0.0f);
        bank.process(block.data(), kBlockSize);
        bool zero = true;
        for (float y : block) zero &= y == 0.0f;
        if (!zero) zeroFrom = -1;
        if (zero && zeroFrom < 0) zeroFrom = sample;
    }
    ASSERT_GE(zeroFrom, 0) << "the bank still stirs after four seconds of silence";
    std::vector<float> again(kBlockSize);
    for (int b = 0; b < 200; ++b) {
        for (int i = 0; i < kBlockSize; ++i) block[size_t(i)] = again[size_t(i)] = tone(b * kBlockSize + i);
        bank.process(block.data(), kBlockSize);
        fresh.process(again.data(), kBlockSize);
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_NEAR(block[size_t(i)], again[size_t(i)], 1e-6f * std::fabs(again[size_t(i)]) + 1e-20f)
                << "block " << b << " sample " << i;
    }
}

// The resting bank moves its dither on by the steps its bands would have taken, in one jump.
TEST(SilentBus, FilterBankDitherJumpsToWhereStepByStepGoes) {
    for (uint32_t seed : {1u, 0x40000001u, 0x12345678u, 0xFFFFFFFFu, 0x007FFFFFu}) {
        for (int32_t steps : {0, 1, 2, 3, 64, 1000, 64 * FilterBankEffect::kBands, 123457}) {
            uint32_t stepped = seed;
            for (int32_t i = 0; i < steps; ++i) nextDither(stepped);
            EXPECT_EQ(skipDither(seed, steps), stepped) << "seed " << seed << ", " << steps << " steps";
        }
    }
}

}  // namespace
}  // namespace ostinar
