// The block render seen from the host: pulls of any size, the reference tone, bus gains and
// routing, master gain, the bus-output sources, the end-of-sound trigger and the external input's
// two-block lead.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render_rig.h"

namespace ostinar::test {
namespace {

constexpr double kRate = 44100.0;

// Any cable into VCA 1 puts its envelope in use, so bus 1 renders (the tone needs nothing else).
void runBus1(EngineFixture& rig) { rig.connect(0, kInVca1Audio); }

TEST(RenderPull, PullsOfAnySizeFillExactlyThatManyFramesOfOneContinuousSignal) {
    EngineFixture reference;
    runBus1(reference);
    referenceTone(reference, true);
    reference.renderBlocks(200);

    for (const int32_t size : {1, 43, 44, 45, 512, 4097}) {
        EngineFixture rig;
        runBus1(rig);
        referenceTone(rig, true);
        std::size_t total = 0;
        while (total < 8000) {
            rig.pullFrames(size);
            total += static_cast<std::size_t>(size);
            ASSERT_EQ(rig.left().size(), total) << size;
        }
        for (std::size_t i = 0; i < total; ++i)
            ASSERT_EQ(rig.left()[i], reference.left()[i]) << size << " at " << i;
    }
}

TEST(RenderPull, HundredFramesAreServedAs44Then44Then12) {
    EngineFixture rig;
    float left[100], right[100];
    int32_t delivered[3], more = 0, done = 0;
    for (int32_t& d : delivered) {
        d = 100 - done;
        rig->pullReplacing(left + done, right + done, d, more);
        done += d;
    }
    EXPECT_EQ(delivered[0], 44);
    EXPECT_EQ(delivered[1], 44);
    EXPECT_EQ(delivered[2], 12);
    EXPECT_EQ(more, 1);
    EXPECT_EQ(rig->outFifo.framesBuffered(), 32);
}

TEST(RenderPull, OneChannelNeverWritesTheRightBuffer) {
    EngineFixture rig(44100.0f, 1);
    runBus1(rig);
    referenceTone(rig, true);
    std::vector<float> left(300, 7.0f), right(300, 7.0f);
    for (int32_t done = 0; done < 300;) {
        int32_t n = 300 - done, more = 0;
        rig->pullReplacing(left.data() + done, right.data() + done, n, more);
        done += n;
    }
    EXPECT_GT(peak(left), 0.2);
    for (float r : right) ASSERT_EQ(r, 7.0f);
}

TEST(RenderTone, ReferenceToneIs440HzAtAQuarterOfFullScaleOnBothSides) {
    for (const float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f}) {
        EngineFixture rig(rate);
        runBus1(rig);
        referenceTone(rig, true);
        rig.pullFrames(static_cast<int32_t>(rate));
        const auto left = std::span<const float>(rig.left());
        EXPECT_NEAR(frequencyByZeroCrossings(left, rate), 440.0, 0.05) << rate;
        EXPECT_NEAR(peak(left), 0.25, 0.0005) << rate;
        EXPECT_NEAR(rms(left), 0.25 / std::sqrt(2.0), 0.0005) << rate;
        EXPECT_EQ(rig.left(), rig.right());
    }
}

TEST(RenderTone, TonePhaseWrapsWithoutEverGoingNegative) {
    for (const float rate : {8000.0f, 44100.0f, 96000.0f}) {
        EngineFixture rig(rate);
        runBus1(rig);
        referenceTone(rig, true);
        const double size = rig->sineTable.size;
        const double step = size * rig->invSampleRate * 440.0;
        // The block's last step lands a fraction short of the table's end.
        double start = size - 0.4 - kBlockSize * step;
        while (start < 0.0) start += size;
        rig->tonePhase = static_cast<float>(start);
        rig.pullFrames(kBlockSize);
        EXPECT_GE(rig->tonePhase, 0.0f) << rate;
        EXPECT_LT(rig->tonePhase, static_cast<float>(size)) << rate;
        // Every sample is the sine at its phase.
        double phase = start;
        for (int32_t j = 0; j < kBlockSize; ++j) {
            phase = std::fmod(phase + step, size);
            const double expected = 0.25 * std::sin(2.0 * std::numbers::pi * phase / size);
            ASSERT_NEAR(rig.left()[static_cast<std::size_t>(j)], expected, 2e-4) << rate << " sample " << j;
        }
    }
}

TEST(RenderBuses, ToneNeedsAVcaInUseAndFollowsTheBusGains) {
    struct Case {
        bool vca1, vca2;
        float bus2Gain;
        double expectedPeak;
    };
    const Case cases[] = {
        {false, false, 1.0f, 0.0},  // neither VCA patched: silence
        {false, true, 0.0f, 0.0},   // bus 2 alone, at its default gain 0
        {false, true, 1.0f, 0.25},  // bus 2 alone at unity
        {true, true, 1.0f, 0.5},    // both buses carry the tone and add
        {true, false, 1.0f, 0.25},
    };
    for (const Case& c : cases) {
        EngineFixture rig;
        if (c.vca1) rig.connect(0, kInVca1Audio);
        if (c.vca2) rig.connect(1, kInVca2Audio);
        rig.message().bus1Gain = 1.0f;
        rig.message().bus2Gain = c.bus2Gain;
        rig->dispatchWhileStopped(rig.message(), ModuleCode::BusGainsLeft);
        rig->dispatchWhileStopped(rig.message(), ModuleCode::BusGainsRight);
        referenceTone(rig, true);
        rig.pullFrames(22050);
        EXPECT_NEAR(peak(tail(rig.left(), 4410)), c.expectedPeak, 0.001) << c.vca1 << c.vca2 << c.bus2Gain;
        EXPECT_EQ(rig.left(), rig.right());
    }
}

TEST(RenderBuses, EachSideTakesItsOwnGainAndTheFilterBankDoublesThem) {
    EngineFixture rig;
    runBus1(rig);
    referenceTone(rig, true);
    rig.message().bus1Gain = 0.5f;
    rig->dispatchWhileStopped(rig.message(), ModuleCode::BusGainsLeft);
    rig.message().bus1Gain = 0.0f;
    rig->dispatchWhileStopped(rig.message(), ModuleCode::BusGainsRight);
    rig.pullFrames(22050);
    EXPECT_NEAR(peak(tail(rig.left(), 4410)), 0.125, 0.001);
    EXPECT_EQ(peak(tail(rig.right(), 4410)), 0.0);

    // The bank on (no band set: it passes the bus unchanged) doubles both gains.
    rig->filterBankOn[0] = 1;
    rig.clearOutput();
    rig.pullFrames(22050);
    EXPECT_NEAR(peak(tail(rig.left(), 4410)), 0.25, 0.001);
}

TEST(RenderBuses, GainChangesGlideInsteadOfJumping) {
    EngineFixture rig;
    runBus1(rig);
    referenceTone(rig, true);
    rig.pullFrames(4410);
    rig.message().bus1Gain = 0.0f;
    rig->dispatchWhileStopped(rig.message(), ModuleCode::BusGainsLeft);
    rig.clearOutput();
    rig.pullFrames(4410);
    // 10 ms per-sample smoothing: after 1 ms the level is still above 90%, after 100 ms gone.
    const auto& l = rig.left();
    EXPECT_GT(peak(std::span<const float>(l).subspan(kBlockSize, 44)), 0.25 * 0.85);
    EXPECT_LT(peak(tail(l, 441)), 0.25 * 2e-4);
}

TEST(RenderMaster, MasterGainScalesTheSumAndZeroGivesExactZerosOnceSettled) {
    struct Case {
        float levelDb;
        double expectedPeak;
    };
    for (const Case c : {Case{0.0f, 0.25}, Case{-6.0206f, 0.125}, Case{-1000.0f, 0.0}}) {
        EngineFixture rig;
        runBus1(rig);
        // The bus-output source takes the sum before the master gain.
        rig.connect(kOutBusLeft, kInVca2Audio);
        referenceTone(rig, true);
        rig.message().amount = 1.0f;
        rig.message().level = c.levelDb;
        rig->dispatchWhileStopped(rig.message(), ModuleCode::Master);
        rig.pullFrames(22050);
        const auto last = tail(rig.left(), 4410);
        if (c.expectedPeak == 0.0)
            EXPECT_EQ(peak(last), 0.0);
        else
            EXPECT_NEAR(peak(last), c.expectedPeak, 0.001) << c.levelDb;
        const EngineSource& bus = rig->sources[kSourceBusLeft];
        EXPECT_NEAR(peak(std::span<const float>(bus.buffers[0] + rig->historyLength, kBlockSize)), 0.25,
                    0.01);
    }
}

TEST(RenderEndTrigger, RisesOnceAsTheSoundDecaysIntoTheWindowAndFallsBelowIt) {
    EngineFixture rig;
    rig.connect(kOutExtLeft, kInVca1Audio);
    openVca1Envelope(rig);
    setVca1Level(rig, 0.0f);
    rig.connect(kOutEndTrigger1, kInEnvelope2);
    note(rig, 60, true);
    // A 1 kHz sine falling linearly from 1 to 0 over three seconds.
    std::vector<float> input = sine(1000.0, 1.0, 3 * 44100, kRate);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(input.size());
    const GateRecord& gate = rig->sources[kSourceEndTrigger1].gates[rig->currentVoice];
    int32_t rises = 0, falls = 0, last = gate.gate;
    for (std::size_t at = 0; at < input.size(); at += kBlockSize) {
        const std::span<const float> chunk(input.data() + at,
                                           std::min<std::size_t>(kBlockSize, input.size() - at));
        hostCall(rig, chunk, chunk);
        if (gate.gate != last) (gate.gate ? rises : falls) += 1;
        last = gate.gate;
    }
    EXPECT_EQ(rises, 1);
    EXPECT_EQ(falls, 1);
    EXPECT_EQ(gate.gate, 0);
}

TEST(RenderExternalInput, HostInputReachesThePatchExactly88FramesLater) {
    for (const int32_t hostBlock : {32, 44, 100, 441}) {
        EngineFixture rig;
        rig.connect(kOutExtLeft, kInVca1Audio);
        openVca1Envelope(rig);
        setVca1Level(rig, 0.0f);
        note(rig, 60, true);
        std::vector<float> input(8820, 0.0f);
        const std::size_t impulseAt = 4410 + 17;
        input[impulseAt] = 1.0f;
        hostRun(rig, input, hostBlock);
        EXPECT_EQ(impulsePosition(rig.left(), 0.1), static_cast<int64_t>(impulseAt + 2 * kBlockSize))
            << hostBlock;
    }
}

TEST(RenderExternalInput, UnconnectedJacksStillAdvanceTheInput) {
    EngineFixture rig;
    std::vector<float> input(4410, 0.5f);
    hostRun(rig, input, 441);
    // Every rendered block took one block of input although nothing reads the jacks: what is left
    // is the two-block lead less the frames rendered ahead into the output FIFO.
    EXPECT_EQ(rig->extFifo.writeIndex() - rig->extFifo.readIndex(),
              2 * kBlockSize - rig->outFifo.framesBuffered());
}

}  // namespace
}  // namespace ostinar::test
