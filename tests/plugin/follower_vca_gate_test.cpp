// An envelope follower fed by the effect build's left input gates VCA 1, which carries a steady
// tone from the right input, with nothing else to make the voice sound: the follower's trigger
// opens VCA 1 when the level crosses the threshold and closes it again below it, and the inverted
// trigger does the opposite, with or without a held note, in both time ranges and at two rates.
//
// The expected switching times come from the follower's definition: the level is the rectified
// input smoothed with a time constant of the time setting x 10 ms (a tenth of that in the short
// range), compared with the threshold +/- 1 dB. The render switches within a few engine blocks of
// that (a comparison once per block in the short range, the envelope reading the gate one block
// later); the render's own delay is measured from the tone through a keyboard-gated VCA 1.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "audio_host_rig.h"
#include "plugin/params/curves.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::test {
namespace {

constexpr VstInt32 kHostBlock = 256;
constexpr double kBurstStart = 0.3, kBurstEnd = 1.0, kLength = 1.6;  // seconds
constexpr double kBurstHz = 1000.0, kBurstAmplitude = 0.9;
constexpr double kToneHz = 3000.0, kToneAmplitude = 0.25;
constexpr float kTime = 0.1f, kThreshold = 0.5f;  // stored values of the follower's controls
// Threshold crossing to the tone's change at VCA 1, beyond the render's own delay: up to one block
// for the short range's once-per-block comparison, one for the envelope reading the gate in the
// next block, one for where the crossing falls in its block; then the envelope's fastest attack
// (0.3 ms) or release (10 ms) to half the tone's level, with a millisecond to spare.
constexpr double kSwitchBlocks = 3.0;
const double kAttackToHalf = 0.0003 * std::numbers::ln2 + 0.001;
const double kReleaseToHalf = 0.010 * std::numbers::ln2 + 0.001;
// The tone's first sample above half its level comes a fraction of its period after VCA 1 opens,
// in the delay measurement as in the measured switching.
constexpr double kToneSlack = 0.5 / kToneHz;

struct Times {
    double open = -1.0, close = -1.0;  // seconds of the output's tone starting and ending
};

// The follower's level over the burst, per sample, from its definition; the times it passes
// above threshold x H and then below threshold / H.
Times crossings(double rate, bool longRange) {
    const double tau = curveFollowerTime(kTime) * (longRange ? 1.0 : 0.1) * 0.01;
    const double s = 1.0 - std::exp(-1.0 / (tau * rate));
    const double threshold = std::pow(10.0, curveLevelDb(kThreshold) / 20.0), h = std::pow(10.0, 1.0 / 20.0);
    Times t;
    double level = 0.0;
    for (long i = 0; i < static_cast<long>(kLength * rate); ++i) {
        const double time = static_cast<double>(i) / rate;
        const double x =
            time >= kBurstStart && time < kBurstEnd
                ? kBurstAmplitude * std::sin(2.0 * std::numbers::pi * kBurstHz * (time - kBurstStart))
                : 0.0;
        level += (std::fabs(x) - level) * s;
        if (t.open < 0.0 && level > threshold * h) t.open = time;
        if (t.open >= 0.0 && t.close < 0.0 && level < threshold / h) t.close = time;
    }
    return t;
}

class FollowerVcaGate : public PrivateDataFolder {
protected:
    // A fresh effect at `rate` with VCA 1 taking the right input: nothing left from a render before.
    void start(double rate) {
        plugin = nullptr;
        session.reset();
        rate_ = rate;
        session = std::make_unique<Vst2Session>(
            OSTINAR_EFX_SO, Vst2SessionSetup{.sampleRate = rate, .blockSize = kHostBlock});
        plugin = &session->plugin();
        plugin->setParameter(param::INPUT_VCA1, static_cast<float>(outputJack("OUT_EXTERNE_RIGHT")));
        plugin->setParameter(param::TEMPS_ATTAQUE_VCA1, 0.0f);
        plugin->setParameter(param::TEMPS_RELEASE_VCA1, 0.0f);
        plugin->setParameter(param::NIVEAU_SLOP_VCA1, 1.0f);
        plugin->setParameter(param::NIVEAU_SUSTAIN_VCA1, 1.0f);
        plugin->setParameter(param::VOLUME_VCA1, 0.75f);
    }
    void TearDown() override {
        plugin = nullptr;
        session.reset();
        PrivateDataFolder::TearDown();
    }

    void patchFollower(const char* gate, bool longRange) {
        start(rate_);
        plugin->setParameter(param::INPUT_SUIVEUR1, static_cast<float>(outputJack("OUT_EXTERNE_LEFT")));
        plugin->setParameter(param::SUIVEUR1_TEMPS, kTime);
        plugin->setParameter(param::SUIVEUR1_SEUIL, kThreshold);
        plugin->setParameter(param::SUIVEUR1_MODE, longRange ? 1.0f : 0.0f);
        plugin->setParameter(param::IN_TRIGG_ADSR_VCA1, static_cast<float>(outputJack(gate)));
    }

    // The burst on the left input, the tone on the right (from `toneFrom` seconds); the left output.
    std::vector<float> render(bool note, double toneFrom = 0.0) {
        const auto frames = static_cast<long>(kLength * rate_);
        std::vector<float> out(static_cast<std::size_t>(frames));
        std::vector<float> inL(kHostBlock), inR(kHostBlock), outL(kHostBlock), outR(kHostBlock);
        float* ins[] = {inL.data(), inR.data()};
        float* outs[] = {outL.data(), outR.data()};
        if (note) {
            MidiList on({{0, 0x90, 60, 100}});
            plugin->processEvents(on.get());
        }
        for (long at = 0; at < frames; at += kHostBlock) {
            for (VstInt32 i = 0; i < kHostBlock; ++i) {
                const double t = static_cast<double>(at + i) / rate_;
                inL[i] = t >= kBurstStart && t < kBurstEnd
                             ? static_cast<float>(kBurstAmplitude * std::sin(2.0 * std::numbers::pi *
                                                                             kBurstHz * (t - kBurstStart)))
                             : 0.0f;
                inR[i] = t >= toneFrom
                             ? static_cast<float>(kToneAmplitude *
                                                  std::sin(2.0 * std::numbers::pi * kToneHz * (t - toneFrom)))
                             : 0.0f;
            }
            plugin->processReplacing(ins, outs, kHostBlock);
            for (VstInt32 i = 0; i < kHostBlock && at + i < frames; ++i)
                out[static_cast<std::size_t>(at + i)] = outL[i];
        }
        return out;
    }

    static double peak(const std::vector<float>& x) {
        double p = 0.0;
        for (float v : x) p = std::max(p, static_cast<double>(std::fabs(v)));
        return p;
    }
    // The times the tone through VCA 1 starts and stops, in turn: a sample above half its open
    // level starts it, half a millisecond without one (longer than the tone's own dips) stops it
    // at the last such sample.
    std::vector<double> edges(const std::vector<float>& x, double level) const {
        const auto hold = static_cast<std::size_t>(0.0005 * rate_);
        std::vector<double> t;
        bool open = false;
        std::size_t lastLoud = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            if (std::fabs(x[i]) > 0.5 * level) {
                if (!open) t.push_back(static_cast<double>(i) / rate_);
                open = true;
                lastLoud = i;
            } else if (open && i - lastLoud > hold) {
                t.push_back(static_cast<double>(lastLoud) / rate_);
                open = false;
            }
        }
        return t;
    }

    // The render's delay from input to output: the tone starting through a keyboard-gated VCA 1.
    double renderDelay() {
        start(rate_);
        plugin->setParameter(param::IN_TRIGG_ADSR_VCA1, static_cast<float>(outputJack("OUT_TRIGG_CLAVIER")));
        constexpr double kToneStart = 0.2;
        const std::vector<float> x = render(true, kToneStart);
        const std::vector<double> t = edges(x, peak(x));
        return t.empty() ? -1.0 : t.front() - kToneStart;
    }

    double rate_ = 44100.0;
    std::unique_ptr<Vst2Session> session;
    Vst2Plugin* plugin = nullptr;  // the session's
};

struct GateCase {
    double rate;
    bool longRange;
    bool note;
};

class FollowerVcaGateCases : public FollowerVcaGate, public ::testing::WithParamInterface<GateCase> {};

TEST_P(FollowerVcaGateCases, TriggerOpensVca1AboveTheThresholdAndTheInvertedTriggerBelowIt) {
    const GateCase c = GetParam();
    rate_ = c.rate;
    const double delay = renderDelay();
    ASSERT_GT(delay, -1.0 / c.rate);
    ASSERT_LT(delay, 0.01);
    const Times expected = crossings(c.rate, c.longRange);
    ASSERT_GT(expected.open, kBurstStart);
    ASSERT_GT(expected.close, kBurstEnd);
    const double blocks = kSwitchBlocks * kBlockSize / c.rate;

    // The trigger: shut until the level crosses, open through the burst, shut once it falls.
    patchFollower("OUT_TRIGG_SUIVEUR1", c.longRange);
    const std::vector<float> trigger = render(c.note);
    const double level = peak(trigger);
    ASSERT_GT(level, 0.25 * kToneAmplitude);  // VCA 1 open passes the tone
    const std::vector<double> t = edges(trigger, level);
    ASSERT_EQ(t.size(), 2u) << ::testing::PrintToString(t);
    EXPECT_GE(t[0] - delay, expected.open - kToneSlack);
    EXPECT_LE(t[0] - delay, expected.open + blocks + kAttackToHalf);
    EXPECT_GE(t[1] - delay, expected.close - kToneSlack);
    EXPECT_LE(t[1] - delay, expected.close + blocks + kReleaseToHalf);

    // The inverted trigger: open from the start, shut from the crossing until the level falls.
    patchFollower("OUT_TRIGG_INV_SUIVEUR1", c.longRange);
    const std::vector<double> u = edges(render(c.note), level);
    ASSERT_EQ(u.size(), 3u) << ::testing::PrintToString(u);
    EXPECT_LE(u[0], 0.01);  // as the render starts
    EXPECT_GE(u[1] - delay, expected.open - kToneSlack);
    EXPECT_LE(u[1] - delay, expected.open + blocks + kReleaseToHalf);
    EXPECT_GE(u[2] - delay, expected.close - kToneSlack);
    EXPECT_LE(u[2] - delay, expected.close + blocks + kAttackToHalf);
}

std::string caseName(const ::testing::TestParamInfo<GateCase>& info) {
    const GateCase& c = info.param;
    return std::to_string(static_cast<int>(c.rate)) + (c.longRange ? "Long" : "Short") +
           (c.note ? "Note" : "NoNote");
}

INSTANTIATE_TEST_SUITE_P(RatesRangesNotes, FollowerVcaGateCases,
                         ::testing::Values(GateCase{44100.0, true, false}, GateCase{44100.0, false, false},
                                           GateCase{96000.0, true, false}, GateCase{96000.0, false, false},
                                           GateCase{44100.0, true, true}, GateCase{96000.0, false, true}),
                         caseName);

}  // namespace
}  // namespace ostinar::test
