// The VCAs inside the engine: a signal patched into VCA 1 reaches both outputs at its level and
// envelope, an unplugged VCA leaves nothing behind in its bus, every voice takes the same
// saturator path, and no hostile value reaches the output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render_rig.h"

namespace ostinar::test {
namespace {

constexpr double kRate = 44100.0;

// External left into VCA 1, its envelope held open by one note on voice 0.
struct ExternalThroughVca1 {
    EngineFixture rig{static_cast<float>(kRate)};
    ExternalThroughVca1(float levelDb = 0.0f, int32_t saturation = 0) {
        rig.connect(kOutExtLeft, kInVca1Audio);
        openVca1Envelope(rig);
        setVca1Level(rig, levelDb, saturation);
        note(rig, 60, true);
    }
    int32_t soundingVoice() const {
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            if (const_cast<EngineFixture&>(rig)->voiceState[v] == kVoiceSounding) return v;
        return -1;
    }
};

TEST(VcaEngine, PatchedSignalReachesBothOutputsAtTheVcaLevel) {
    struct Case {
        float levelDb;
        double gain;
    };
    for (const Case c : {Case{0.0f, 1.0}, Case{-6.0206f, 0.5}, Case{-20.0f, 0.1}, Case{6.0206f, 2.0}}) {
        ExternalThroughVca1 p(c.levelDb);
        hostRun(p.rig, sine(1000.0, 0.25, 22050, kRate), 128);
        const int32_t v = p.soundingVoice();
        ASSERT_EQ(v, 0);
        const auto left = tail(p.rig.left(), 8820), right = tail(p.rig.right(), 8820);
        EXPECT_TRUE(std::equal(left.begin(), left.end(), right.begin()));
        // input x envelope (1) x level x the voice's share of bus 1 x bus gain (1)
        const double expected = 0.25 * c.gain * p.rig->voiceBus1Gain[v];
        EXPECT_NEAR(goertzelAmplitude(left, 1000.0, kRate), expected, expected * 0.01) << c.levelDb;
        EXPECT_NEAR(frequencyByZeroCrossings(left, kRate), 1000.0, 0.5);
    }
}

TEST(VcaEngine, ReleasedNoteFadesToExactSilence) {
    ExternalThroughVca1 p;
    hostRun(p.rig, sine(1000.0, 0.25, 4410, kRate), 64);
    note(p.rig, 60, false);
    p.rig.clearOutput();
    hostRun(p.rig, sine(1000.0, 0.25, 44100, kRate), 64);
    // Release 10 ms: gone long before the last half second.
    EXPECT_EQ(peak(tail(p.rig.left(), 22050)), 0.0);
    EXPECT_EQ(p.rig->voiceState[0], kVoiceFree);
}

TEST(VcaEngine, UnpluggedVcaLeavesNoStaleAudioInItsBus) {
    for (const bool busKeepsRunning : {true, false}) {
        ExternalThroughVca1 p;
        // A second use of the VCA 1 envelope keeps bus 1 rendering after the VCA's cable goes.
        if (busKeepsRunning) p.rig.connect(kOutEnvelope0, kInOsc2Fm1);
        hostRun(p.rig, sine(1000.0, 0.25, 4410, kRate), 100);
        ASSERT_GT(peak(tail(p.rig.left(), 441)), 0.05);

        // The input falls silent with the unplug.
        p.rig.unplug(kInVca1Audio);
        p.rig.clearOutput();
        hostRun(p.rig, std::vector<float>(4410, 0.0f), 100);
        // Up to one block rendered before the unplug may still sit in the output FIFO.
        const auto after = std::span<const float>(p.rig.left()).subspan(kBlockSize);
        EXPECT_EQ(peak(after), 0.0) << busKeepsRunning;
        EXPECT_EQ(p.rig->vcas[0].isActive(), 0);
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            for (int32_t i = 0; i < kBlockSize; ++i) ASSERT_EQ(p.rig->vcas[0].outputSamples(v)[i], 0.0f);

        // Plugged again with silence at its input: nothing of the old sound comes back.
        p.rig.connect(kOutExtLeft, kInVca1Audio);
        p.rig.clearOutput();
        hostRun(p.rig, std::vector<float>(4410, 0.0f), 100);
        EXPECT_EQ(peak(p.rig.left()), 0.0) << busKeepsRunning;
    }
}

TEST(VcaEngine, EverySoundingVoiceTakesTheSameSaturatorPath) {
    ExternalThroughVca1 p(0.0f, 1);
    note(p.rig, 64, true);
    note(p.rig, 67, true);
    hostRun(p.rig, sine(1000.0, 4.0, 4410, kRate), 100);
    for (int32_t v = 0; v < 3; ++v) ASSERT_EQ(p.rig->voiceState[v], kVoiceSounding);
    // The same input, envelope and level on each voice: one path gives one output.
    const float* first = p.rig->vcas[0].outputSamples(0);
    double voicePeak = 0.0;
    for (int32_t i = 0; i < kBlockSize; ++i) {
        voicePeak = std::max(voicePeak, std::fabs(static_cast<double>(first[i])));
        for (int32_t v = 1; v < 3; ++v) ASSERT_EQ(p.rig->vcas[0].outputSamples(v)[i], first[i]) << v;
    }
    // A sine of 4 is squeezed below atan(10) (with a little FIR overshoot).
    EXPECT_LT(voicePeak, 1.5);
    EXPECT_GT(voicePeak, 1.2);
}

TEST(VcaEngine, HostileValuesNeverReachTheOutputAsNonFiniteOrRunaway) {
    ExternalThroughVca1 p(1000.0f);
    // Extreme AM from the right external input at an extreme amount, bus gains and master gain
    // that are not numbers.
    p.rig.connect(kOutExtRight, kInVca1Am);
    p.rig.connect(kOutBusLeft, kInVca2Audio);
    ModuleMessage& m = p.rig.message();
    m.modAmount1 = 1e30f;
    p.rig->dispatchWhileStopped(m, ModuleCode::Vca1Am);
    m.bus1Gain = std::numeric_limits<float>::infinity();
    m.bus2Gain = std::numeric_limits<float>::quiet_NaN();
    p.rig->dispatchWhileStopped(m, ModuleCode::BusGainsLeft);
    p.rig->masterGain = std::numeric_limits<float>::quiet_NaN();
    referenceTone(p.rig, true);

    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e30f,
                            -1e30f,
                            0.0f,
                            1.0f};
    std::vector<float> hostile(8820);
    for (std::size_t i = 0; i < hostile.size(); ++i) hostile[i] = values[i % std::size(values)];
    hostRun(p.rig, hostile, 147);
    p.rig->masterGain = 1.0f;
    hostRun(p.rig, hostile, 147);
    EXPECT_TRUE(allFinite(p.rig.left()));
    EXPECT_TRUE(allFinite(p.rig.right()));
    EXPECT_LE(peak(p.rig.left()), 1e6);
    EXPECT_LE(peak(p.rig.right()), 1e6);
    const EngineSource& bus = p.rig->sources[kSourceBusLeft];
    EXPECT_TRUE(
        allFinite(std::span<const float>(bus.buffers[0], static_cast<std::size_t>(p.rig->bufferLength))));
}

}  // namespace
}  // namespace ostinar::test
