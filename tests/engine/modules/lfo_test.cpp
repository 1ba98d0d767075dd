// The LFOs inside the render, at 44.1 and 96 kHz. Their outputs are taken by cables into inputs
// that compute nothing of their own, VCA 1 keeps the played voices sounding, and each voice's
// block is read from the ports: the LFO is computed once per block, so one value per block.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kOutLfo1Sine = 94, kOutLfo1Ramp = 95, kOutLfo1Square = 96, kOutLfo1Triangle = 97;
constexpr int32_t kOutLfo1Hold = 98, kOutLfo1Trigger = 123;
constexpr int32_t kInLfo1Fm = 150, kInLfo1Pwm = 151;
// Inputs that only hold the cables: the noise filters and mixer channels run only while their
// own outputs are taken, and the AUX envelope only follows the trigger.
constexpr int32_t kTakers[6] = {148, 149, 100, 101, 102, 138};
constexpr int32_t kOutputs[6] = {kOutLfo1Sine,     kOutLfo1Ramp, kOutLfo1Square,
                                 kOutLfo1Triangle, kOutLfo1Hold, kOutLfo1Trigger};

struct LfoSetting {
    float rateHz = 2.0f;
    float width = 0.25f;
    float delayMs = 0.0f;
    float fadeMs = 0.0f;
    float fmAmount = 0.0f;
    float pwmAmount = 0.0f;
    int32_t tempoSync = 0;
    float tempo = 120.0f;
    int32_t tempoRatio = 1;
};

struct LfoRig {
    EngineFixture rig;
    int64_t frame = 0;

    explicit LfoRig(float rate) : rig(rate) {
        for (int k = 0; k < 6; ++k) rig.connect(kOutputs[k], kTakers[k]);
        rig.connect(kOutExtRight, kInVca1Audio);
        openVca1Envelope(rig);
    }
    void set(const LfoSetting& s) {
        ModuleMessage& m = rig.message();
        m.rate = s.rateHz;
        m.lfoWidth = s.width;
        m.lfoDelay = s.delayMs;
        m.lfoFade = s.fadeMs;
        m.modAmount1 = s.fmAmount;
        m.modAmount2 = s.pwmAmount;
        m.tempoSync = s.tempoSync;
        m.tempo = s.tempo;
        m.tempoRatio1 = s.tempoRatio;
        rig->dispatchWhileStopped(m, ModuleCode::Lfo1);
    }
    // One block with `left` pushed through the external left input (the FM and PWM source).
    void block(float left = 0.0f) { hostBlock(rig, left); }
    float value(int32_t selector, int32_t v) { return rig->lfos[0].port(selector, v)->data[0]; }
    int32_t soundingVoice() {
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            if (rig->voiceState[v] == kVoiceSounding) return v;
        return -1;
    }
    double blockRate() const { return rig.sampleRate() / kBlockSize; }
};

// The sine's frequency from its zero crossings, one value per block.
double sineFrequency(LfoRig& l, int32_t v, double seconds, float left = 0.0f) {
    std::vector<float> x;
    for (int32_t b = 0; b < static_cast<int32_t>(seconds * l.blockRate()); ++b) {
        l.block(left);
        x.push_back(l.value(LfoModule::kPortSine, v));
    }
    return frequencyByZeroCrossings(x, l.blockRate());
}

TEST(Lfo, PeriodFollowsTheRateOrTheTempo) {
    struct Case {
        const char* name;
        LfoSetting s;
        double hz;
    };
    const Case cases[] = {
        {"free 2 Hz", {.rateHz = 2.0f}, 2.0},
        {"free 7.5 Hz", {.rateHz = 7.5f}, 7.5},
        {"tempo 120 x 2", {.rateHz = 3.0f, .tempoSync = 1, .tempo = 120.0f, .tempoRatio = 2}, 4.0},
        {"tempo 120 / 4", {.rateHz = 3.0f, .tempoSync = 1, .tempo = 120.0f, .tempoRatio = -4}, 0.5},
        {"tempo 90 x 3", {.rateHz = 3.0f, .tempoSync = 1, .tempo = 90.0f, .tempoRatio = 3}, 4.5},
    };
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate << " Hz");
            LfoRig l(rate);
            l.set(c.s);
            note(l.rig, 60, true);
            l.block();
            const int32_t v = l.soundingVoice();
            ASSERT_GE(v, 0);
            EXPECT_NEAR(sineFrequency(l, v, 8.0 / c.hz), c.hz, c.hz * 0.002);
            // The ramp wraps once per cycle, the square is high for the width of it.
            int32_t wraps = 0, high = 0, blocks = static_cast<int32_t>(4.0 / c.hz * l.blockRate());
            float last = l.value(LfoModule::kPortRamp, v);
            for (int32_t b = 0; b < blocks; ++b) {
                l.block();
                const float ramp = l.value(LfoModule::kPortRamp, v);
                ASSERT_GE(ramp, -1.0f);
                ASSERT_LE(ramp, 1.0f);
                if (ramp > last + 1.0f) ++wraps;
                last = ramp;
                high += l.value(LfoModule::kPortSquare, v) > 0.5f ? 1 : 0;
            }
            EXPECT_NEAR(wraps, 4, 1);
            EXPECT_NEAR(double(high) / blocks, c.s.width, 0.02);
            EXPECT_EQ(l.rig->takeLfoTick(0), 1);
            EXPECT_EQ(l.rig->takeLfoTick(0), 0);
        }
    }
}

TEST(Lfo, StruckVoiceFadesInAfterItsDelayWithTheFadeTimeConstant) {
    struct Case {
        float delayMs, fadeMs;
    };
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const Case c : {Case{100.0f, 200.0f}, Case{0.0f, 50.0f}, Case{300.0f, 0.0f}}) {
            SCOPED_TRACE(testing::Message()
                         << "delay " << c.delayMs << ", fade " << c.fadeMs << " at " << rate);
            LfoRig l(rate);
            l.set({.rateHz = 3.0f, .delayMs = 0.0f, .fadeMs = 0.0f});
            note(l.rig, 60, true);
            // The LFO runs before the render takes in the note and fills its outputs before it
            // steps the fades, so the first voice shows its (instant) fade two blocks after the
            // note; it must be at full level before the delay and fade change, which apply to
            // every voice still fading.
            for (int32_t b = 0; b < 3; ++b) l.block();
            const int32_t full = l.soundingVoice();
            ASSERT_GE(full, 0);
            ASSERT_NE(l.value(LfoModule::kPortSine, full), 0.0f);
            l.set({.rateHz = 3.0f, .delayMs = c.delayMs, .fadeMs = c.fadeMs});
            note(l.rig, 64, true);
            int32_t struck = -1;
            // The struck voice's level is its output over that of the voice already at full level.
            std::vector<std::pair<double, double>> level;  // (ms since the note, fade)
            for (int32_t b = 0;
                 b < static_cast<int32_t>((c.delayMs + 3 * c.fadeMs + 50.0) * rate / 1000 / kBlockSize);
                 ++b) {
                l.block();
                for (int32_t v = 0; v < kVoiceSlots && struck < 0; ++v)
                    if (v != full && l.rig->voiceState[v] == kVoiceSounding) struck = v;
                const float reference = l.value(LfoModule::kPortSine, full);
                if (struck < 0 || std::fabs(reference) < 0.3f) continue;
                // The struck voice starts sounding for the LFO in the block after the note (b = 0)
                // and each block shows the fade before that block's step: b - 1 blocks of it.
                level.emplace_back((b - 1) * 1000.0 * kBlockSize / rate,
                                   l.value(LfoModule::kPortSine, struck) / reference);
            }
            ASSERT_FALSE(level.empty());
            const double blockMs = 1000.0 * kBlockSize / rate;
            for (const auto& [ms, fade] : level) {
                const double t = ms - c.delayMs;
                if (t < -2.0 * blockMs) {
                    EXPECT_EQ(fade, 0.0) << ms;
                }
                if (t > 2.0 * blockMs) {
                    const double expected = c.fadeMs > 0.0f ? 1.0 - std::exp(-t / c.fadeMs) : 1.0;
                    EXPECT_NEAR(fade, expected, 0.03) << ms;
                }
            }
        }
    }
}

TEST(Lfo, HostileModulationLeavesOutputsFiniteAndThePanelRateAndWidthReturn) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const int32_t input : {kInLfo1Fm, kInLfo1Pwm}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, input " << input);
            LfoRig l(rate);
            l.rig.connect(kOutExtLeft, input);
            l.set({.rateHz = 2.0f, .width = 0.25f, .fmAmount = 1.0f, .pwmAmount = 1.0f});
            note(l.rig, 60, true);
            // With no fade the voice shows its full level from the third block on.
            for (int32_t b = 0; b < 3; ++b) l.block();
            const int32_t v = l.soundingVoice();
            for (const float hostile : {1e30f, inf, nan, -1e30f, -inf, 3.0f}) {
                for (int32_t b = 0; b < static_cast<int32_t>(0.3 * l.blockRate()); ++b) {
                    l.block(hostile);
                    for (const int32_t selector : kLfoOutputSelectors) {
                        if (selector == LfoModule::kPortTrigger) continue;
                        const float x = l.value(selector, v);
                        ASSERT_TRUE(std::isfinite(x)) << hostile;
                        ASSERT_LE(std::fabs(x), 1.0f) << hostile << " selector " << selector;
                    }
                    ASSERT_GT(l.value(LfoModule::kPortSampleHold, v), 0.0f);
                    ASSERT_LT(l.value(LfoModule::kPortSampleHold, v), 1.0f);
                }
            }
            // Modulation back at 0: the panel's period and width again, once the last hostile
            // value has left the input (it reaches the LFO a block late).
            for (int32_t b = 0; b < 3; ++b) l.block(0.0f);
            EXPECT_NEAR(sineFrequency(l, v, 4.0), 2.0, 0.004);
            EXPECT_EQ(l.rig->lfos[0].rate(), 2.0f);
            EXPECT_EQ(l.rig->lfos[0].width(), 0.25f);
        }
    }
}

}  // namespace
}  // namespace ostinar::test
