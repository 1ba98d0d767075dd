// Parameter application driving the real engine: the default patch re-sent,
// then a cable set by setParameter makes a held note sound and its removal
// silences it.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "apply_fixture.h"
#include "engine/synth_engine.h"
#include "plugin/apply/synth_engine_sink.h"
#include "plugin/params/curves.h"
#include "plugin/params/default_patch.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::testing {
namespace {

class ApplyEngineTest : public ::testing::Test {
protected:
    ApplyEngineTest() {
        std::memset(&record, 0, sizeof record);
        message.channels = 2;
        prepared = engine->prepare(message) == 0;
        loadDefaultPatch(record);
        ParameterApplier::ResendScope resend(applier);
        for (ParameterId id = 0; id < kStoredParameterCount; ++id) applier.setParameter(id, record.value(id));
    }

    void note(int32_t selector) {
        applier.sendEvent(ModuleCode::Note, [selector](ModuleMessage& m) {
            m.selector = selector;
            m.note = 69;
            m.velocity = 100;
        });
    }

    // RMS of both channels over `frames` rendered frames.
    double rms(int frames) {
        std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
        int done = 0;
        while (done < frames) {
            int32_t n = frames - done, more = 0;
            engine->pullReplacing(left.data() + done, right.data() + done, n, more);
            if (n <= 0) break;
            done += n;
        }
        double sum = 0.0;
        for (int i = 0; i < frames; ++i) sum += double(left[i]) * left[i] + double(right[i]) * right[i];
        return std::sqrt(sum / (2.0 * frames));
    }

    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    SynthEngineSink sink{*engine};
    ProgramRecord record;
    ModuleMessage message;
    RecordingHost host;
    ParameterApplier applier{record, message, sink, host};
    bool prepared = false;
};

TEST_F(ApplyEngineTest, CableSetByParameterMakesAHeldNoteSoundAndItsRemovalSilencesIt) {
    ASSERT_TRUE(prepared);
    const int32_t saw = ParameterApplier::outputJackFromName("OUT_OSC1_SAW");
    ASSERT_GE(saw, 0);
    // The keyboard gate opens VCA 1's envelope.
    applier.setParameter(param::IN_TRIGG_ADSR_VCA1,
                         static_cast<float>(ParameterApplier::outputJackFromName("OUT_TRIGG_CLAVIER")));
    note(3);
    rms(4410);
    const double unpatched = rms(4410);

    applier.setParameter(param::INPUT_VCA1, static_cast<float>(saw));  // INPUT_VCA1
    EXPECT_EQ(applier.getInputConnection(132), saw);
    rms(4410);
    const double patched = rms(4410);

    applier.setParameter(param::INPUT_VCA1, -1.0f);
    EXPECT_EQ(applier.getInputConnection(132), -1);
    rms(4410);
    const double removed = rms(4410);

    // A saw of peak 0.5 (rms 1 / (2 sqrt 3)) through VCA 1 at its level, the voice's
    // share of bus 1, the centred pan and the master gain.
    const double vcaGain = std::pow(10.0, curveLevelDb(record.value(param::VOLUME_VCA1)) / 20.0);
    const double masterGain = std::pow(10.0, curveGainDb(record.value(param::VOLUME_GENERAL)) / 20.0);
    const double expected = 1.0 / (2.0 * std::sqrt(3.0)) * vcaGain * engine->voiceBus1Gain[0] *
                            record.value(param::ROUTAGE_PAN_VCA1) * masterGain;
    EXPECT_LT(unpatched, 1e-6);
    EXPECT_NEAR(patched, expected, expected * 0.1);
    EXPECT_LT(removed, 1e-6);
}

}  // namespace
}  // namespace ostinar::testing
