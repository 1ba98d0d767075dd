// Engine record: preparation defaults, the sample-rate change, teardown, and safety of an engine
// that is not (or no longer) prepared.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/engine_alloc.h"
#include "support/engine_fixture.h"

namespace ostinar {
namespace {

float onePole(double ms, double sampleRate) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (ms * sampleRate / 1000.0)));
}

TEST(EnginePreparation, SetsTheDocumentedDefaults) {
    test::EngineFixture rig;
    ASSERT_TRUE(rig.prepared());
    SynthEngine& e = rig.engine();
    EXPECT_TRUE(e.isPrepared());
    EXPECT_EQ(e.activeVoices, 16);
    EXPECT_EQ(e.configuredVoices, 3);
    EXPECT_EQ(e.releaseVoiceLimit, 1);
    EXPECT_EQ(e.outFifo.framesBuffered(), 0);
    EXPECT_EQ(e.blockSize, 44);
    EXPECT_EQ(e.historyLength, kHistoryLength);
    EXPECT_EQ(e.bufferLength, kHistoryLength + 44);
    EXPECT_EQ(e.extFifo.writeIndex() - e.extFifo.readIndex(),
              88);  // two blocks of silence ahead of the host's input
    EXPECT_FALSE(e.extFifo.active());
    EXPECT_EQ(e.stackDepth, 2);
    EXPECT_EQ(e.polyMode, 1);
    EXPECT_EQ(e.unisonMode, 0);
    EXPECT_EQ(e.legatoKeepsGate, 1);
    EXPECT_FLOAT_EQ(e.middleC, 261.62f);
    EXPECT_FLOAT_EQ(e.bendRatioOsc, std::pow(2.0f, 1.0f / 12.0f));
    EXPECT_FLOAT_EQ(e.bendRatioFilter, 2.0f);
    EXPECT_FLOAT_EQ(e.filterKeys[0].cutoff, 10000.0f);
    for (int k = 1; k < kFilterCount; ++k) EXPECT_FLOAT_EQ(e.filterKeys[k].cutoff, 1000.0f);
    EXPECT_EQ(e.filterKeys[0].type, 6);
    for (const auto& f : e.keyFollowers) {
        EXPECT_EQ(f.threshold, 127);
        EXPECT_EQ(f.pivot, 60);
        EXPECT_FLOAT_EQ(f.bendSign, 1.0f);
    }
    EXPECT_FLOAT_EQ(e.busGain[0], 1.0f);
    EXPECT_FLOAT_EQ(e.busGain[2], 0.0f);
    for (int v = 0; v < kVoiceSlots; ++v) {
        EXPECT_EQ(e.voiceState[v], kVoiceFree);
        EXPECT_EQ(e.voiceNote[v], -1);
        EXPECT_FLOAT_EQ(e.followIndex[0][v], 508.0f);
        EXPECT_FLOAT_EQ(e.glidePosition[v], 64.0f);
        // The spread keeps the two bus gains summing to one and the detune within 1e-4.
        EXPECT_NEAR(e.voiceBus1Gain[v] + e.voiceBus2Gain[v], 1.0f, 1e-6);
        EXPECT_GE(e.voiceDetune[v], 1.0f);
        EXPECT_LE(e.voiceDetune[v], 1.0001f);
    }
    for (int in = 0; in < kInputJackCount; ++in) EXPECT_EQ(e.getInputConnection(in), -1);
    EXPECT_FLOAT_EQ(e.endThresholdHigh, 0.125f);
    EXPECT_FLOAT_EQ(e.endThresholdLow, std::pow(2.0f, -3.75f));
}

TEST(EnginePreparation, EveryModuleRunsTheActiveVoiceCount) {
    // The early steps prepare with 3 voices; the modules must end on the 16 the render runs, or
    // voices 3..15 would all land on slot 2.
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    ASSERT_EQ(e.activeVoices, 16);
    for (auto& m : e.oscillators) EXPECT_EQ(m.voiceCount(), 16);
    for (auto& m : e.envelopes) EXPECT_EQ(m.voiceCount(), 16);
    EXPECT_EQ(e.noise.voiceCount(), 16);
    for (auto& m : e.lfos) EXPECT_EQ(m.voiceCount(), 16);
    for (auto& m : e.followers) EXPECT_EQ(m.voiceCount(), 16);
    for (auto& m : e.sampleHolds) EXPECT_EQ(m.voiceCount(), 16);
    EXPECT_EQ(e.ringMod.voiceCount(), 16);
    EXPECT_EQ(e.bodeShifter.voiceCount(), 16);
    EXPECT_EQ(e.formant.voiceCount(), 16);
}

TEST(EnginePreparation, SmoothingFollowsTheSampleRate) {
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        test::EngineFixture rig(rate);
        SynthEngine& e = rig.engine();
        EXPECT_FLOAT_EQ(e.sampleRate, rate);
        EXPECT_FLOAT_EQ(e.invSampleRate, 1.0f / rate);
        EXPECT_NEAR(e.smoothFast, onePole(0.1, rate), 1e-6);
        EXPECT_NEAR(e.smoothMedium, onePole(3.0, rate), 1e-6);
        EXPECT_NEAR(e.smoothSlow, onePole(10.0, rate), 1e-6);
        EXPECT_NEAR(e.levelSmoothing, onePole(100.0, rate), 1e-7);
    }
}

TEST(EngineSampleRate, ChangeFreesEveryVoice) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    for (int v = 0; v < kVoiceSlots; ++v) e.voiceState[v] = kVoiceSounding;
    ASSERT_EQ(e.setSampleRate(48000.0f), 0);
    for (int v = 0; v < kVoiceSlots; ++v) EXPECT_EQ(e.voiceState[v], kVoiceFree);
    for (int v = 0; v < 16; ++v) EXPECT_EQ(e.oscillators[0].voiceState(v), kVoiceFree);
}

TEST(EngineSampleRate, RefusesRatesThatAreNotPositiveNumbers) {
    test::EngineFixture rig(48000.0f);
    SynthEngine& e = rig.engine();
    const float smooth = e.smoothSlow;
    for (float bad :
         {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        EXPECT_EQ(e.setSampleRate(bad), 1) << bad;
        EXPECT_FLOAT_EQ(e.sampleRate, 48000.0f);
        EXPECT_FLOAT_EQ(e.smoothSlow, smooth);
        EXPECT_TRUE(std::isfinite(e.invSampleRate));
    }
}

void expectSilentPull(SynthEngine& e, bool accumulate) {
    std::vector<float> l(100, 7.0f), r(100, 7.0f);
    int32_t frames = 100, more = 1;
    if (accumulate)
        e.pullAccumulating(l.data(), r.data(), frames, more);
    else
        e.pullReplacing(l.data(), r.data(), frames, more);
    EXPECT_EQ(more, 0);
    for (int i = 0; i < frames; ++i) {
        ASSERT_EQ(l[i], accumulate ? 7.0f : 0.0f);
        ASSERT_EQ(r[i], accumulate ? 7.0f : 0.0f);
    }
    const float in[64] = {1.0f};
    EXPECT_EQ(e.pushExternalInput(in, in, 64), 0);
    EXPECT_FALSE(e.extFifo.active());
}

TEST(EngineSafety, AnUnpreparedEngineServesSilenceAndIgnoresPushes) {
    auto e = std::make_unique<SynthEngine>();
    expectSilentPull(*e, false);
    expectSilentPull(*e, true);
    for (int in = 0; in < kInputJackCount; ++in) EXPECT_EQ(e->getInputConnection(in), -1);
}

TEST(EngineSafety, FreeBuffersTwiceLeavesASilentEngine) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    e.freeBuffers();
    e.freeBuffers();
    EXPECT_FALSE(e.isPrepared());
    EXPECT_EQ(e.bus1Buffer, nullptr);
    EXPECT_EQ(e.sineTable.data, nullptr);
    EXPECT_EQ(e.semitoneTable, nullptr);
    EXPECT_EQ(e.outFifo.framesBuffered(), 0);
    expectSilentPull(e, false);
    EXPECT_EQ(e.setSampleRate(44100.0f), 0);  // harmless on freed modules
}

TEST(EngineSafety, PreparingAgainStartsFromNothing) {
    test::EngineFixture rig;
    rig.connect(0, 8);
    ModuleMessage m{};
    m.channels = 2;
    ASSERT_EQ(rig->prepare(m), 0);
    EXPECT_EQ(rig->getInputConnection(8), -1);
    EXPECT_EQ(rig->oscillators[0].isActive(), 0);
    EXPECT_EQ(rig->oscillators[1].input(9, 0), nullptr);
}

std::vector<std::size_t>& observedSizes() {
    static std::vector<std::size_t> sizes;
    return sizes;
}

// The allocation numbers (1-based) worth failing: the first and last of every run of equal sizes
// (a run is one allocation site in a loop over voices or ports), and every 64th inside a run.
std::vector<int64_t> allocationsToFail() {
    observedSizes().clear();
    auto e = std::make_unique<SynthEngine>();
    ModuleMessage m{};
    m.channels = 2;
    AllocationFaults::reset();
    AllocationFaults::observe([](std::size_t n) { observedSizes().push_back(n); });
    EXPECT_EQ(e->prepare(m), 0);
    AllocationFaults::observe(nullptr);
    const auto& sizes = observedSizes();
    std::vector<int64_t> picks;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const bool runStart = i == 0 || sizes[i] != sizes[i - 1];
        const bool runEnd = i + 1 == sizes.size() || sizes[i + 1] != sizes[i];
        if (runStart || runEnd || i % 64 == 0) picks.push_back(static_cast<int64_t>(i) + 1);
    }
    return picks;
}

// Allocations of a preparation, made to fail in turn, each leave a freed, silent, usable engine.
TEST(EngineAllocationFailure, EachFailingAllocationLeavesASafeSilentEngine) {
    const std::vector<int64_t> picks = allocationsToFail();
    ASSERT_GT(picks.size(), 20u);
    auto e = std::make_unique<SynthEngine>();
    for (int64_t k : picks) {
        ModuleMessage m{};
        m.channels = 2;
        AllocationFaults::failAt(k);
        const int32_t result = e->prepare(m);
        AllocationFaults::reset();
        ASSERT_EQ(result, 1) << "allocation " << k;
        ASSERT_FALSE(e->isPrepared()) << k;
        ASSERT_EQ(e->bus1Buffer, nullptr) << k;
        ASSERT_EQ(e->sineTable.data, nullptr) << k;
        ASSERT_EQ(e->sources[kSourceVelocity].buffers[0], nullptr) << k;
        expectSilentPull(*e, false);
        e->connectWhileStopped(0, 8);  // cables on a freed engine stay safe to bind and release
        e->unplugInputWhileStopped(8);
    }
    // And the same engine prepares cleanly afterwards.
    ModuleMessage m{};
    m.channels = 2;
    EXPECT_EQ(e->prepare(m), 0);
}

TEST(EngineAllocationFailure, EveryAllocationFailingAtOnceIsReported) {
    auto e = std::make_unique<SynthEngine>();
    ModuleMessage m{};
    m.channels = 2;
    AllocationFaults::failAt(1, true);
    EXPECT_EQ(e->prepare(m), 1);
    AllocationFaults::reset();
    EXPECT_FALSE(e->isPrepared());
}

TEST(EngineOutputFifo, ServesOneBlockPerCallAndKeepsTheRest) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    // One host call for 100 frames: the callback asks again for what is still missing.
    std::vector<float> l(100), r(100);
    const int32_t expect[3][2] = {{44, 0}, {44, 0}, {12, 1}};
    int32_t done = 0;
    for (const auto& step : expect) {
        int32_t frames = 100 - done, more = -1;
        e.pullReplacing(l.data() + done, r.data() + done, frames, more);
        done += frames;
        EXPECT_EQ(frames, step[0]);
        EXPECT_EQ(more, step[1]);
    }
    EXPECT_EQ(e.outFifo.framesBuffered(), 32);
}

TEST(EngineOutputFifo, MonoOutputNeverWritesTheRightBuffer) {
    test::EngineFixture rig(44100.0f, 1);
    std::vector<float> l(64, 5.0f), r(64, 5.0f);
    int32_t frames = 64, more = 0;
    rig->pullReplacing(l.data(), r.data(), frames, more);
    EXPECT_EQ(frames, 44);
    for (float v : r) EXPECT_EQ(v, 5.0f);
    EXPECT_EQ(l[0], 0.0f);
}

TEST(EngineExternalInput, PushesAppendAfterTheInitialSilenceAndDropOverflow) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    std::vector<float> in(64, 0.5f);
    e.pushExternalInput(in.data(), nullptr, 64);
    EXPECT_TRUE(e.extFifo.active());
    EXPECT_EQ(e.extFifo.writeIndex(), 88 + 64);
    // The first two blocks read are the initial silence, the third carries the pushed frames;
    // the null right channel pushed zeros.
    float l[kBlockSize], r[kBlockSize];
    e.extFifo.readBlock(l, r);
    EXPECT_EQ(l[0], 0.0f);
    e.extFifo.readBlock(l, r);
    EXPECT_EQ(l[kBlockSize - 1], 0.0f);
    e.extFifo.readBlock(l, r);
    EXPECT_EQ(l[0], 0.5f);
    EXPECT_EQ(r[0], 0.0f);
    std::vector<float> big(10000, 0.25f);
    e.pushExternalInput(big.data(), big.data(), 10000);
    EXPECT_LE(e.extFifo.writeIndex(), kExternalFifoCapacity);
}

TEST(EngineReadOuts, OutOfRangeQueriesReadAsOff) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    EXPECT_EQ(e.isVoiceGateOn(-1), 0);
    EXPECT_EQ(e.isVoiceGateOn(32), 0);
    EXPECT_EQ(e.getEnvFollowerGate(4), 0);
    // Before its first start the sequencer stands on its last step, so the first tick enters step 0.
    EXPECT_EQ(e.getSequencerStep(), 7);
    e.extActivityLeft = 1;
    EXPECT_EQ(e.takeExternalInputActivityLeft(), 1);
    EXPECT_EQ(e.takeExternalInputActivityLeft(), 0);
    float f = 0, g = 0, w = 0;
    e.getFormantBand(9, f, g, w);
    EXPECT_FLOAT_EQ(f, 100.0f);
    EXPECT_FLOAT_EQ(w, 1.0f);
}

}  // namespace
}  // namespace ostinar
