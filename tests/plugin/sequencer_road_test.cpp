// The step sequencer set up only through the instrument's setParameter, as a host, a preset or
// the editor would: its rate, steps, the oscillator's row choice and the start button reach the
// render, heard as oscillator 1's saw jumping by octaves step after step.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_host_rig.h"
#include "plugin/params/curves.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::test {
namespace {

class SequencerRoad : public AudioHostRig {
protected:
    // Stored value of position p of a k-way choice: the middle of its interval.
    static float choiceValue(int p, int k) { return (static_cast<float>(p) + 0.5f) / static_cast<float>(k); }
    // Stored value of a bipolar -1..1 cell.
    static float bipolarValue(float v) { return (v + 1.0f) * 0.5f; }

    void setStep(int n, float row1, int nextStep) {
        plugin->setParameter(param::SORTIE1_PAS_SEQUENCEUR(n), bipolarValue(row1));
        plugin->setParameter(param::ATTENTE_PAS_SEQUENCEUR(n), 0.0f);  // one tick
        // Position 0 ends the sequence, position p goes to step p.
        plugin->setParameter(param::SUIVANT_PAS_SEQUENCEUR(n), choiceValue(nextStep, 10));
    }

    // Frequencies of consecutive windows of `windowMs` over `out`.
    static std::vector<double> windowFrequencies(const std::vector<float>& out, double windowMs) {
        const auto n = static_cast<std::size_t>(windowMs * kRate / 1000.0);
        std::vector<double> f;
        for (std::size_t at = 0; at + n <= out.size(); at += n) f.push_back(frequency(out, at, at + n));
        return f;
    }
    static int near(const std::vector<double>& f, double hz) {
        int count = 0;
        for (double x : f) count += std::fabs(x - hz) < hz * 0.01 ? 1 : 0;
        return count;
    }
};

TEST_F(SequencerRoad, StepsSetByParameterMoveTheFollowingOscillatorByOctaves) {
    // Free clock at about 4 steps a second, outputs without slew, forwards.
    const float rateValue = 0.41f;
    const double stepMs = 1000.0 / curveLfoRate(rateValue);
    ASSERT_GT(stepMs, 150.0);
    ASSERT_LT(stepMs, 400.0);
    plugin->setParameter(param::SYNC_TEMPO_SEQUENCEUR, 1.0f);
    plugin->setParameter(param::RATE_LFO_SEQUENCEUR, rateValue);
    for (const ParameterId slew : {param::LISSAGE1_SEQUENCEUR, param::LISSAGE2_SEQUENCEUR,
                                   param::LISSAGE3_SEQUENCEUR, param::LISSAGE4_SEQUENCEUR})
        plugin->setParameter(slew, 0.0f);
    plugin->setParameter(param::PROGRESSION_SEQUENCEUR, 0.0f);
    // Steps 1 and 2 take turns: an octave up, then an octave down.
    setStep(1, 1.0f, 2);
    setStep(2, -1.0f, 1);
    setStep(8, 0.0f, 1);  // a start enters step 1 from step 8

    send({{0, 0x90, 69, 100}});
    const std::vector<float> plain = render(22050, 512);
    const double f0 = frequency(plain, 4410, plain.size());
    ASSERT_GT(f0, 50.0);

    plugin->setParameter(param::CHOIX_SEQ_OSC(1), choiceValue(1, 5));  // row 1
    plugin->setParameter(param::ON_LFO_SEQUENCEUR, 1.0f);
    const std::vector<double> f = windowFrequencies(render(static_cast<long>(kRate * 2), 512), 40.0);
    // Windows that straddle a step change belong to neither octave; all others do, half each.
    const int up = near(f, 2.0 * f0), down = near(f, 0.5 * f0);
    EXPECT_GE(up + down, static_cast<int>(f.size() * 0.7)) << "f0 " << f0 << ::testing::PrintToString(f);
    EXPECT_NEAR(up, down, f.size() * 0.2);

    // A step's value set while it plays: step 1 now keeps the plain pitch.
    setStep(1, 0.0f, 2);
    const std::vector<double> g = windowFrequencies(render(static_cast<long>(kRate * 2), 512), 40.0);
    EXPECT_EQ(near(g, 2.0 * f0), 0);
    EXPECT_GE(near(g, f0) + near(g, 0.5 * f0), static_cast<int>(g.size() * 0.7));
    EXPECT_GT(near(g, f0), static_cast<int>(g.size() * 0.3));

    // The row choice set back to none: the oscillator plays its own pitch again.
    plugin->setParameter(param::CHOIX_SEQ_OSC(1), choiceValue(0, 5));
    const std::vector<float> after = render(22050, 512);
    EXPECT_NEAR(frequency(after, 4410, after.size()), f0, f0 * 0.005);
}

}  // namespace
}  // namespace ostinar::test
