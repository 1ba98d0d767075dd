// The oscillator core's voices rendered side by side (renderVoices: lanes, or pairs of plain
// voices) against the same voices rendered one after the other (renderVoice), over a table of
// patches and voice counts, in every build of the lanes. Lanes and pairs do
// each voice's arithmetic in its own order, so every ring and every voice's state must be equal
// to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/oscillator_core.h"
#include "tests/engine/dsp/oscillator_expectations.h"
#include "tests/engine/dsp/lane_builds.h"

namespace ostinar {
namespace {

constexpr int kBlocks = 160;

// What voice k plays in block b: pitch, width, outputs, modulation at absolute sample t.
struct Patch {
    std::string name;
    std::function<float(int k, int b)> frequency;
    std::function<float(int k, int b)> width;
    OscillatorCoreOutputs outputs;
    // Audio-rate exponential and linear FM of voice k at sample t (null: control-rate, none).
    std::function<float(int k, long t)> expFm, linFm;
    bool syncEveryOtherVoice = false;
    // Voice k rests (is reset and left out) during block b.
    std::function<bool(int k, int b)> rests = [](int, int) { return false; };
    // Voice k reads its FM once per block during block b although the buffers are filled (null:
    // every voice at audio rate whenever there is FM).
    std::function<bool(int k, int b)> controlRateFm = nullptr;
};

// A chord from 55 Hz up to far above 10 kHz: the highest voices have several edges inside one
// rewind, the lowest few per block.
float spread(int k) { return 55.0f * std::pow(1.2f, float(k)); }

// One side of the comparison: a slave core, its master (for sync) and the voices' buffers.
struct Side {
    OscillatorCore core, master;
    int history = 0;
    std::vector<std::vector<float>> expFm, linFm;
    std::vector<std::vector<int64_t>> sync;
    std::vector<float> rings;  // every rendered block of every ring, in order

    Side(int voices, double rate) {
        const RangeTable sine = test::oscillatorTables().sineTable();
        const RangeTable exp16 = test::oscillatorTables().exp16Table();
        EXPECT_EQ(core.init(3, rate, sine, exp16), 0);
        EXPECT_EQ(master.init(4, rate, sine, exp16), 0);
        core.setDrift(1e-4f, 1.0f);
        history = core.historyLength();
        const size_t length = size_t(history + kBlockSize);
        expFm.assign(size_t(voices), std::vector<float>(length, 0.0f));
        linFm.assign(size_t(voices), std::vector<float>(length, 0.0f));
        sync.assign(size_t(voices), std::vector<int64_t>(length, OscillatorCore::kNoPosition));
    }
};

void renderSide(Side& side, const Patch& patch, int voices, bool lanes) {
    const OscillatorCoreOutputs masterOut{true, false, false, true, false, false};
    for (int b = 0; b < kBlocks; ++b) {
        std::vector<int> running;
        std::vector<OscillatorCoreInputs> inputs;
        std::vector<OscillatorCoreOutputs> outputs;
        for (int k = 0; k < voices; ++k) {
            if (patch.rests(k, b)) {
                if (side.core.voice(k).hasRun) side.core.resetVoice(k);
                continue;
            }
            OscillatorCoreInputs in;
            auto& e = side.expFm[size_t(k)];
            auto& l = side.linFm[size_t(k)];
            in.fmControlRate = !patch.expFm || (patch.controlRateFm && patch.controlRateFm(k, b));
            if (patch.expFm) {
                for (int i = -side.history; i < kBlockSize; ++i) {
                    const long t = long(b) * kBlockSize + i;
                    e[size_t(i + side.history)] = patch.expFm(k, t);
                    l[size_t(i + side.history)] = patch.linFm(k, t);
                }
            }
            in.expFm = e.data() + side.history;
            in.linFm = l.data() + side.history;
            if (patch.syncEveryOtherVoice && k % 2 == 1) {
                // The master's positions of this block and the history before it.
                auto& s = side.sync[size_t(k)];
                std::copy(s.begin() + kBlockSize, s.end(), s.begin());
                side.master.setVoiceControls(k, 0.37f * spread(k), 0.0f, 0);
                side.master.renderVoice(k, OscillatorCoreInputs{}, masterOut);
                side.master.readPositions(k, s.data() + side.history);
                side.master.finishVoiceBlock(k);
                in.sync = s.data() + side.history;
                in.syncPeriod = 1.0f / (0.37f * spread(k));
            }
            side.core.setVoiceControls(k, patch.frequency(k, b), patch.width(k, b), k % 4 == 3 ? 2 : 1);
            running.push_back(k);
            inputs.push_back(in);
            outputs.push_back(patch.outputs);
        }
        if (lanes) {
            side.core.renderVoices(running.data(), int(running.size()), inputs.data(), outputs.data());
        } else {
            for (size_t i = 0; i < running.size(); ++i)
                side.core.renderVoice(running[i], inputs[i], outputs[i]);
        }
        for (int k : running) {
            for (OscillatorRing r : {OscillatorRing::Ramp, OscillatorRing::Pulse, OscillatorRing::Sine,
                                     OscillatorRing::Triangle}) {
                float block[kBlockSize];
                side.core.readBlock(k, r, block);
                side.rings.insert(side.rings.end(), block, block + kBlockSize);
            }
            side.core.finishVoiceBlock(k);
            side.core.clearBehind(k, OscillatorRing::Sine);
            side.core.clearBehind(k, OscillatorRing::Triangle);
        }
        side.core.advanceBlock();
        side.master.advanceBlock();
    }
}

void expectSameVoices(const OscillatorCore& a, const OscillatorCore& b, int voices) {
    EXPECT_EQ(a.driftValue(), b.driftValue());
    for (int k = 0; k < voices; ++k) {
        const OscillatorVoice &x = a.voice(k), &y = b.voice(k);
        EXPECT_EQ(x.ramp, y.ramp) << "voice " << k;
        EXPECT_EQ(x.slope, y.slope) << "voice " << k;
        EXPECT_EQ(x.slopeTick, y.slopeTick) << "voice " << k;
        EXPECT_EQ(x.lowThreshold, y.lowThreshold) << "voice " << k;
        EXPECT_EQ(x.highThreshold, y.highThreshold) << "voice " << k;
        EXPECT_EQ(x.highJump, y.highJump) << "voice " << k;
        EXPECT_EQ(x.cycleTicks, y.cycleTicks) << "voice " << k;
        EXPECT_EQ(x.highTicks, y.highTicks) << "voice " << k;
        EXPECT_EQ(x.frequency, y.frequency) << "voice " << k;
        EXPECT_EQ(x.baseFrequency, y.baseFrequency) << "voice " << k;
        EXPECT_EQ(x.width, y.width) << "voice " << k;
        EXPECT_EQ(x.smoothedWidth, y.smoothedWidth) << "voice " << k;
        EXPECT_EQ(x.pulse, y.pulse) << "voice " << k;
        EXPECT_EQ(x.half, y.half) << "voice " << k;
        EXPECT_EQ(x.edgeState, y.edgeState) << "voice " << k;
        EXPECT_EQ(x.edgeCount, y.edgeCount) << "voice " << k;
        EXPECT_EQ(x.sinePhase, y.sinePhase) << "voice " << k;
        EXPECT_EQ(x.triangleGain, y.triangleGain) << "voice " << k;
        EXPECT_EQ(x.triangleLeak, y.triangleLeak) << "voice " << k;
        EXPECT_EQ(x.triangleLowPass, y.triangleLowPass) << "voice " << k;
        EXPECT_EQ(x.ringPosition, y.ringPosition) << "voice " << k;
    }
}

void compare(const Patch& patch, int voices, double rate) {
    Side lanes(voices, rate), alone(voices, rate);
    renderSide(lanes, patch, voices, true);
    renderSide(alone, patch, voices, false);
    ASSERT_EQ(lanes.rings.size(), alone.rings.size());
    // Every voice sounds and its saw or pulse has edges in every block or so.
    double energy = 0.0;
    for (float x : alone.rings) energy += double(x) * double(x);
    EXPECT_GT(energy / double(alone.rings.size()), 1e-3) << "the voices are silent";
    const size_t perBlock = size_t(4 * kBlockSize);
    for (size_t i = 0; i < alone.rings.size(); ++i)
        ASSERT_EQ(lanes.rings[i], alone.rings[i])
            << "sample " << i % kBlockSize << " of ring " << (i / kBlockSize) % 4 << ", rendered block "
            << i / perBlock;
    expectSameVoices(lanes.core, alone.core, voices);
}

std::vector<Patch> patches() {
    const auto steady = [](int k, int) { return spread(k); };
    const auto noWidth = [](int, int) { return 0.0f; };
    return {
        // Steady pitches; with the sine taken every sample goes through the general step.
        {"SawAndSine", steady, noWidth, {true, false, true, false, true, false}, nullptr, nullptr},
        // Widths glide block by block (equal halves included), pitches bend now and then.
        {"PulseWidthModulation",
         [](int k, int b) { return spread(k) * (b % 37 < 5 ? 1.06f : 1.0f); },
         [](int k, int b) { return k % 5 == 0 ? 0.5f : float(0.45 + 0.4 * std::sin(0.07 * b + k)); },
         {true, true, false, false, false, true},
         nullptr,
         nullptr},
        // Every voice's pitch moved at audio rate, as by another oscillator, with the sine taken.
        {"AudioRateFm",
         steady,
         [](int k, int) { return 0.1f + 0.02f * float(k % 7); },
         {true, false, true, false, true, true},
         [](int k, long t) { return float(0.3 * std::sin(double(t) * (0.02 + 0.003 * k))); },
         [](int k, long t) { return float(0.002 * std::sin(double(t) * 0.011 * (k + 1))); }},
        // Pitches moved at audio rate with every other voice's halves exactly equal, the
        // triangle taken instead of the sine, and no linear FM.
        {"AudioRateFmEqualHalvesAndTriangle",
         steady,
         [](int k, int) { return k % 2 == 0 ? 0.5f : 0.3f + 0.05f * float(k % 5); },
         {true, true, false, false, true, true},
         [](int k, long t) { return float(0.25 * std::sin(double(t) * (0.017 + 0.002 * k))); },
         [](int, long) { return 0.0f; }},
        // Widths that jump now and then and hold, pitches bent for a block or two: once a glide has
        // settled the width waits for the rising edge, and a bend for the next edge. The narrowest
        // pulses of the highest voices have a half shorter than a sample.
        {"SteadyPulsesTakeChangesAtTheirEdges",
         [](int k, int b) { return spread(k) * (b % 23 < 2 ? 1.09f : 1.0f); },
         [](int k, int b) { return (b / 11 + k) % 4 == 0 ? 0.02f : 0.1f + 0.2f * float((b / 11 + k) % 3); },
         {true, false, true, false, true, true},
         nullptr,
         nullptr},
        // Every voice's halves exactly equal under audio-rate FM, the sine taken: whole groups of
        // lanes work out the equal halves' period together.
        {"AudioRateFmAllHalvesEqual",
         steady,
         [](int, int) { return 0.5f; },
         {true, false, true, false, true, true},
         [](int k, long t) { return float(0.2 * std::sin(double(t) * (0.013 + 0.002 * k))); },
         [](int, long) { return 0.0f; }},
        // Audio-rate FM while the widths glide, now from equal halves and now back to them, some
        // voices at a time: the lanes of one group glide or hold, and have equal halves or not,
        // in changing mixes.
        {"AudioRateFmWidthsGlidingToAndFromEqualHalves",
         steady,
         [](int k, int b) { return (b / 4 + k) % 3 == 0 ? 0.5f : 0.2f + 0.1f * float((b / 4 + k) % 4); },
         {true, true, true, false, true, true},
         [](int k, long t) { return float(0.15 * std::sin(double(t) * (0.021 + 0.001 * k))); },
         [](int k, long t) { return float(0.001 * std::sin(double(t) * 0.007 * (k + 1))); }},
        // Saws, and narrow and wide pulses whose widths glide all the time (a new target every
        // block), under audio-rate FM with every output but the positions taken: the higher voices'
        // short halves end within the samples an edge renders again, while the width still moves.
        {"AudioRateFmSawsAndGlidingNarrowAndWidePulses",
         steady,
         [](int k, int b) {
             const float glide = float(0.05 * std::sin(0.9 * b + k));
             return k % 3 == 0 ? 0.0f : k % 3 == 1 ? 0.08f + glide : 0.89f + glide;
         },
         {true, true, true, false, true, true},
         [](int k, long t) { return float(0.2 * std::sin(double(t) * (0.019 + 0.002 * k))); },
         [](int k, long t) { return float(0.002 * std::sin(double(t) * 0.009 * (k + 1))); }},
        // High pulses whose widths jump every few blocks, narrow and wide, and glide there: each
        // glide settles at a sample of its own, now and then inside the samples an edge renders
        // again, and the narrowest halves end within them, so that an edge falls due again there
        // after the width has settled.
        {"HighPulsesSettlingWithinTheirEdges",
         [](int k, int) { return 2000.0f * std::pow(1.3f, float(k % 8)) + 37.0f * float(k); },
         [](int k, int b) { return (b / 9 + k) % 3 == 0   ? 0.03f
                                   : (b / 9 + k) % 3 == 1 ? 0.6f
                                                          : 0.93f; },
         {true, false, true, false, true, true},
         nullptr,
         nullptr},
        // Pitches moved at audio rate by a staircase whose steps last three samples: a lane takes a
        // new period at one sample and steps on with it at the next ones, while lanes beside it
        // take their edges on their own.
        {"AudioRateFmHeldForAFewSamples",
         steady,
         [](int k, int) { return k % 3 == 0 ? 0.5f : 0.15f + 0.1f * float(k % 4); },
         {true, true, true, false, true, true},
         [](int k, long t) { return float(0.6 * std::sin(double(t / 3) * (0.3 + 0.01 * k))); },
         [](int, long) { return 0.0f; }},
        // Every other voice at the top of the range under fast audio-rate FM, its edges falling due
        // sample after sample, and now and then not, beside lower voices that step in the vectors:
        // a lane stays on its own for a run of edges and rejoins the others mid-block. Widths glide.
        {"AudioRateFmAtTheTopOfTheRange",
         [](int k, int) { return k % 2 == 0 ? 17000.0f + 400.0f * float(k % 5) : spread(k); },
         [](int k, int b) { return float(0.3 + 0.2 * std::sin(0.3 * b + k)); },
         {true, true, true, false, true, true},
         [](int k, long t) { return float(0.4 * std::sin(double(t) * (0.05 + 0.004 * k))); },
         [](int k, long t) { return float(0.02 * std::sin(double(t) * 0.013 * (k + 1))); }},
        // Voices at audio and at control rate in one set of lanes, changing from block to block,
        // with widths gliding.
        {"MixedFmRates",
         steady,
         [](int k, int b) { return float(0.3 + 0.2 * std::sin(0.05 * b + k)); },
         {true, false, true, false, true, true},
         [](int k, long t) { return float(0.2 * std::sin(double(t) * (0.015 + 0.002 * k))); },
         [](int, long) { return 0.0f; },
         false,
         [](int, int) { return false; },
         [](int k, int b) { return (k + b / 7) % 3 == 0; }},
        // Only the saw and pulse taken at control-rate pitches: the voices render in pairs whose
        // steady stretches run side by side. Widths glide, pitches bend, voices rest and start.
        {"PlainSawAndPulse",
         [](int k, int b) { return spread(k) * (b % 29 < 3 ? 0.93f : 1.0f); },
         [](int k, int b) { return k % 3 == 0 ? 0.5f : float(0.4 + 0.3 * std::sin(0.05 * b + k)); },
         {true, false, false, false, true, true},
         nullptr,
         nullptr,
         false,
         [](int k, int b) { return (b + 5 * k) % 47 < 3; }},
        // Half the voices synced (those take the voice path), half in lanes, all drawing on the
        // same chaos; voices rest and start again.
        {"SyncAndRests",
         steady,
         noWidth,
         {true, false, true, false, true, true},
         nullptr,
         nullptr,
         true,
         [](int k, int b) { return (b + 3 * k) % 53 < 4; }},
    };
}

struct LaneCase {
    Patch patch;
    int voices;
    double rate = 44100.0;
};

std::string rateSuffix(double rate) { return rate == 44100.0 ? "" : "_at" + std::to_string(int(rate)); }

void PrintTo(const LaneCase& c, std::ostream* out) {
    *out << c.patch.name << "/" << c.voices << rateSuffix(c.rate);
}

std::vector<LaneCase> laneCases() {
    std::vector<LaneCase> cases;
    for (const Patch& p : patches()) {
        for (int voices : {1, 3, 8, 32}) cases.push_back({p, voices});
        // The other step tables, whose edges are rendered again over fewer samples at 96 kHz.
        for (double rate : {48000.0, 96000.0}) cases.push_back({p, 8, rate});
    }
    return cases;
}

class OscillatorLanes : public ::testing::TestWithParam<LaneCase> {
protected:
    void TearDown() override { useLaneBuild(bestLaneBuild()); }
};

TEST_P(OscillatorLanes, SameRingsAndVoicesAsOneVoiceAfterTheOtherInEveryBuild) {
    const LaneCase& c = GetParam();
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        SCOPED_TRACE(testing::laneBuildName(build));
        useLaneBuild(build);
        compare(c.patch, c.voices, c.rate);
    }
}

INSTANTIATE_TEST_SUITE_P(Patches, OscillatorLanes, ::testing::ValuesIn(laneCases()), [](const auto& info) {
    return info.param.patch.name + "_" + std::to_string(info.param.voices) + rateSuffix(info.param.rate);
});

}  // namespace
}  // namespace ostinar
