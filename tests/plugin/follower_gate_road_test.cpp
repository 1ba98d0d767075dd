// The envelope followers patched only through the instrument's setParameter, as a host, a preset
// or the editor would: a follower fed through its audio input's cable parameter opens VCA 2's
// envelope from its trigger output (or from its inverted trigger), heard as oscillator 1's saw
// coming through VCA 2 while a note is held.
//
// A follower fed by a per-voice source works on sounding voices only, and a voice sounds while a
// VCA envelope runs. So the keyboard keeps VCA 1's envelope running (at level 0, unheard) and the
// follower gates VCA 2; a follower on such a source that gates the only running VCA itself can
// never start the voice it needs (one on a shared source, the external inputs, can: see
// follower_vca_gate_test.cpp).

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "audio_host_rig.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::test {
namespace {

constexpr float kLowestThreshold = 0.0f;   // -100 dB
constexpr float kHighestThreshold = 1.0f;  // +12 dB, far above a rectified noise or saw
// An open VCA 2 passes the saw at well above this; VCA 1 at level 0 leaves a trace far below it.
constexpr double kSounding = 0.05, kQuiet = 1e-4;

struct FollowerCase {
    const char* what;
    int follower;          // 1..4
    const char* source;    // output jack into the follower's audio input, null: unplugged
    const char* gateFrom;  // the follower output that drives VCA 2's envelope gate
    float threshold;       // stored value of the follower's threshold
    bool sounds;           // VCA 2 passes the saw while the note is held
};

class FollowerGateRoad : public AudioHostRig {
protected:
    // VCA 1 keeps the voice sounding but is not heard; VCA 2 passes the saw while its gate is open.
    void patchVca2(const char* gateFrom) {
        plugin->setParameter(param::VOLUME_VCA1, 0.0f);
        plugin->setParameter(param::INPUT_VCA2, static_cast<float>(outputJack("OUT_OSC1_SAW")));
        plugin->setParameter(param::IN_TRIGG_ADSR_VCA2, static_cast<float>(outputJack(gateFrom)));
        plugin->setParameter(param::TEMPS_ATTAQUE_VCA2, 0.0f);
        plugin->setParameter(param::TEMPS_RELEASE_VCA2, 0.0f);
        plugin->setParameter(param::NIVEAU_SUSTAIN_VCA2, 1.0f);
        plugin->setParameter(param::VOLUME_VCA2, 1.0f);
    }

    static constexpr long kNoteAt = 4096, kFrames = kNoteAt + 16384;
    // Renders a note held from kNoteAt; returns the level before it and once it has settled.
    std::pair<double, double> levels() {
        const std::vector<float> out = render(kFrames, 512, {{kNoteAt, 0x90, 60, 100}});
        return {rms(out, 0, static_cast<std::size_t>(kNoteAt)),
                rms(out, static_cast<std::size_t>(kNoteAt + 4096))};
    }
};

class FollowerGateCases : public FollowerGateRoad, public ::testing::WithParamInterface<FollowerCase> {};

TEST_P(FollowerGateCases, TriggerOutputsFollowTheAudioInputAgainstTheThreshold) {
    const FollowerCase& c = GetParam();
    const int n = c.follower;
    ASSERT_GE(outputJack(c.gateFrom), 0) << c.gateFrom;
    plugin->setParameter(param::SUIVEUR_SEUIL(n), c.threshold);
    if (c.source) plugin->setParameter(param::INPUT_SUIVEUR(n), static_cast<float>(outputJack(c.source)));
    patchVca2(c.gateFrom);

    // Silence before the note: no voice sounds, so neither gate is open.
    const auto [before, held] = levels();
    EXPECT_LT(before, kQuiet) << c.what;
    if (c.sounds)
        EXPECT_GT(held, kSounding) << c.what;
    else
        EXPECT_LT(held, kQuiet) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Patches, FollowerGateCases,
    ::testing::Values(FollowerCase{"noise over the lowest threshold opens the trigger", 1, "OUT_NOISE_WHITE0",
                                   "OUT_TRIGG_SUIVEUR1", kLowestThreshold, true},
                      FollowerCase{"and closes the inverted trigger", 1, "OUT_NOISE_WHITE0",
                                   "OUT_TRIGG_INV_SUIVEUR1", kLowestThreshold, false},
                      FollowerCase{"noise under the highest threshold keeps the trigger shut", 1,
                                   "OUT_NOISE_WHITE0", "OUT_TRIGG_SUIVEUR1", kHighestThreshold, false},
                      FollowerCase{"and the inverted trigger open", 1, "OUT_NOISE_WHITE0",
                                   "OUT_TRIGG_INV_SUIVEUR1", kHighestThreshold, true},
                      FollowerCase{"an unplugged follower never opens its trigger", 1, nullptr,
                                   "OUT_TRIGG_SUIVEUR1", kLowestThreshold, false},
                      FollowerCase{"follower 2 fed by an oscillator", 2, "OUT_OSC2_SAW", "OUT_TRIGG_SUIVEUR2",
                                   kLowestThreshold, true},
                      FollowerCase{"follower 3 fed by noise", 3, "OUT_NOISE_WHITE0", "OUT_TRIGG_SUIVEUR3",
                                   kLowestThreshold, true},
                      FollowerCase{"follower 4 fed by an oscillator", 4, "OUT_OSC3_SAW", "OUT_TRIGG_SUIVEUR4",
                                   kLowestThreshold, true}),
    [](const ::testing::TestParamInfo<FollowerCase>& info) { return "Case" + std::to_string(info.index); });

// The loop the voice model cannot start: with the follower's trigger as VCA 1's only gate, no
// other VCA running and a per-voice source (the noise of a voice that does not sound is silent),
// no voice ever sounds, so the follower never compares and the note is silent.
TEST_F(FollowerGateRoad, FollowerGatingTheOnlyRunningVcaNeverStartsItsVoice) {
    plugin->setParameter(param::SUIVEUR_SEUIL(1), kLowestThreshold);
    plugin->setParameter(param::INPUT_SUIVEUR(1), static_cast<float>(outputJack("OUT_NOISE_WHITE0")));
    patchGate("OUT_TRIGG_SUIVEUR1");
    EXPECT_LT(levels().second, kQuiet);
    // The same patch with the keyboard gating VCA 2 (and VCA 2 unheard) lets the follower open VCA 1.
    plugin->setParameter(param::INPUT_VCA2, static_cast<float>(outputJack("OUT_OSC1_SAW")));
    plugin->setParameter(param::IN_TRIGG_ADSR_VCA2, static_cast<float>(outputJack("OUT_TRIGG_CLAVIER")));
    plugin->setParameter(param::VOLUME_VCA2, 0.0f);
    EXPECT_GT(levels().second, kSounding);
}

}  // namespace
}  // namespace ostinar::test
