// Every bus effect at once, on both buses, at the ends of every one of their controls and at the
// rates hosts use, through the effect build's entry: loud noise in, then silence. The output stays
// finite and within the engine's range, and rings down once the input stops (the sanitizer build
// also watches every read of the delay and chorus lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "plugin/params/parameter_names.h"
#include "audio_host_rig.h"

namespace ostinar {
namespace {

constexpr VstInt32 kBlock = 512;

// The controls of the filter banks, the delays, the chorus and the phaser.
std::vector<ParameterId> effectControls() {
    std::vector<ParameterId> ids;
    for (int b = 1; b <= 14; ++b) {
        ids.push_back(param::RES_GAIN_BANDE(b));
        ids.push_back(param::RES_QUAL_BANDE(b));
    }
    for (ParameterId id = param::DELAI_FREQ0; id <= param::PHASER_STEREO_PROF; ++id) ids.push_back(id);
    for (ParameterId id :
         {param::RES_VOLUME, param::DELAI_SYNC_TEMPO, param::CHORUS_TYPE, param::PHASER_TYPE})
        ids.push_back(id);
    return ids;
}

struct Extremes {
    const char* name;
    float (*value)(std::size_t index);
};

TEST(BusEffects, EveryControlAtItsEndsAtEveryRateStaysFiniteAndRingsDown) {
    const Extremes sets[] = {
        {"all at 0", [](std::size_t) { return 0.0f; }},
        {"all at 1", [](std::size_t) { return 1.0f; }},
        {"alternating", [](std::size_t i) { return i % 2 ? 1.0f : 0.0f; }},
        {"alternating the other way", [](std::size_t i) { return i % 2 ? 0.0f : 1.0f; }},
    };
    const std::vector<ParameterId> controls = effectControls();
    const float on = 0.0f;  // the bus switches are on below one half
    for (const int rate : {44100, 96000, 192000}) {
        for (const float phaser : {0.0f, 1.0f}) {
            for (const Extremes& set : sets) {
                SCOPED_TRACE(std::to_string(rate) + " Hz, " + set.name +
                             (phaser > 0.5f ? ", phaser" : ", chorus"));
                Vst2HostCallback host;
                host.setSampleRate(rate);
                Vst2Plugin plugin(OSTINAR_EFX_SO, host);
                plugin.open();
                plugin.setSampleRate(static_cast<float>(rate));
                plugin.setBlockSize(kBlock);
                const float gate = float(ParameterApplier::outputJackFromName("OUT_TRIGG_CLAVIER"));
                for (int vca = 1; vca <= 2; ++vca) {
                    plugin.setParameter(param::TEMPS_ATTAQUE_VCA(vca), 0.0f);
                    plugin.setParameter(param::NIVEAU_SUSTAIN_VCA(vca), 1.0f);
                    plugin.setParameter(param::VOLUME_VCA(vca), 1.0f);
                    plugin.setParameter(param::RES_VCA(vca), on);
                    plugin.setParameter(param::CHORUS_VCA(vca), on);
                    plugin.setParameter(param::DELAI_VCA(vca), on);
                }
                plugin.setParameter(param::IN_TRIGG_ADSR_VCA1, gate);
                plugin.setParameter(param::IN_TRIGG_ADSR_VCA2, gate);
                plugin.setParameter(param::INPUT_VCA1,
                                    float(ParameterApplier::outputJackFromName("OUT_EXTERNE_LEFT")));
                plugin.setParameter(param::INPUT_VCA2,
                                    float(ParameterApplier::outputJackFromName("OUT_EXTERNE_RIGHT")));
                plugin.setParameter(param::VOLUME_GENERAL, 1.0f);
                plugin.setParameter(param::CHORUS_PHASER_SELECT, phaser);
                for (std::size_t i = 0; i < controls.size(); ++i)
                    plugin.setParameter(controls[i], set.value(i));
                plugin.resume();

                test::MidiList note({{0, 0x90, 60, 100}});
                plugin.processEvents(note.get());

                std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
                float* ins[] = {inL.data(), inR.data()};
                float* outs[] = {outL.data(), outR.data()};
                uint32_t state = 1;
                // One second of noise, then two of silence: the peaks of the noise, of the first
                // half second of silence and of the last.
                double loud = 0.0, early = 0.0, late = 0.0;
                const int second = rate / kBlock, blocks = 3 * second;
                for (int b = 0; b < blocks; ++b) {
                    for (VstInt32 i = 0; i < kBlock; ++i) {
                        state = state * 1664525u + 1013904223u;
                        inL[i] = b < second ? static_cast<float>(state >> 8) / 8388608.0f - 1.0f : 0.0f;
                        inR[i] = -inL[i];
                    }
                    plugin.processReplacing(ins, outs, kBlock);
                    double p = 0.0;
                    for (VstInt32 i = 0; i < kBlock; ++i) {
                        ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << "block " << b;
                        p = std::max({p, double(std::fabs(outL[i])), double(std::fabs(outR[i]))});
                    }
                    if (b < second) loud = std::max(loud, p);
                    if (b >= second && b < second + second / 2) early = std::max(early, p);
                    if (b >= blocks - second / 2) late = std::max(late, p);
                }
                EXPECT_LE(loud, 1e6);
                EXPECT_LE(late, early) << "nothing grows once the input stops";
                EXPECT_LT(late, loud * 1e-2);
            }
        }
    }
}

}  // namespace
}  // namespace ostinar
