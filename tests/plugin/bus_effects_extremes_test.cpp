// Every bus effect at once, on both buses, at the ends of every one of their controls and at the
// rates hosts use, through the effect build's entry: loud noise in, then silence. The output stays
// finite and within the engine's range, is never silent while the input plays, and rings down
// once the input stops (the sanitizer build also watches every read of the delay and chorus lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/params/parameter_names.h"
#include "audio_host_rig.h"

namespace ostinar {
namespace {

constexpr VstInt32 kBlock = 512;
// The output never leaves the engine's range; a tail at its edge hides how fast it falls.
constexpr double kEngineLimit = 1e6;
// One second of noise, then silence: at least two seconds of it, and on until a whole second has
// stayed under the engine's limit, so that the tail's last second shows its decay.
constexpr int kNoiseSeconds = 1, kSilentSeconds = 2, kLongestTailSeconds = 60;
// The tail's last second falls at least 10 dB per 2 s, or lies below this (about -180 dB, where
// the filter bank's boosts of its own dither leave a steady floor).
constexpr double kDecayDbPerSecond = 5.0, kTailFloor = 1e-9;
// The slow tail by design: the phaser's feedback at 0.99 with its corner at the 20 Hz floor (with
// the delay's feedback at its top behind it) falls about 1 dB a second at 44.1 kHz and near half
// that at 192 kHz, and leaves the engine's limit only after 10 to 40 s; a quarter of a decibel a
// second at least.
constexpr double kSlowPhaserDbPerSecond = 0.25;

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

const Extremes kSets[] = {
    {"all at 0", [](std::size_t) { return 0.0f; }},
    {"all at 1", [](std::size_t) { return 1.0f; }},
    {"alternating", [](std::size_t i) { return i % 2 ? 1.0f : 0.0f; }},
    {"alternating the other way", [](std::size_t i) { return i % 2 ? 0.0f : 1.0f; }},
};

struct BusSetup {
    int rate = 44100;
    bool phaser = false;
    const Extremes* set = &kSets[0];
    float centre = 0.0f;     // the phaser's centre
    bool rightBus = true;    // bus 2 takes the right input; off: bus 1 plays alone
    bool bankAtTop = false;  // the filter bank's volume at its top, whatever the set
};

// What the render gave: the peak of every host block, and the tail's last second.
struct Rendered {
    std::vector<double> peaks;
    std::vector<float> lastLeft, lastRight;
    int second = 0;  // host blocks per second
};

// Both buses with every effect on, each VCA open on its own side of the input; loud noise (of its
// own on each side: the two buses fed mirrored signals would cancel each other exactly wherever
// their effects clip alike), then silence.
Rendered render(const BusSetup& s) {
    const std::vector<ParameterId> controls = effectControls();
    const float on = 0.0f;  // the bus switches are on below one half
    Vst2HostCallback host;
    host.setSampleRate(s.rate);
    Vst2Plugin plugin(OSTINAR_EFX_SO, host);
    plugin.open();
    plugin.setSampleRate(static_cast<float>(s.rate));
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
    plugin.setParameter(param::INPUT_VCA1, float(ParameterApplier::outputJackFromName("OUT_EXTERNE_LEFT")));
    if (s.rightBus)
        plugin.setParameter(param::INPUT_VCA2,
                            float(ParameterApplier::outputJackFromName("OUT_EXTERNE_RIGHT")));
    plugin.setParameter(param::VOLUME_GENERAL, 1.0f);
    plugin.setParameter(param::CHORUS_PHASER_SELECT, s.phaser ? 1.0f : 0.0f);
    for (std::size_t i = 0; i < controls.size(); ++i) plugin.setParameter(controls[i], s.set->value(i));
    if (s.phaser) plugin.setParameter(param::PHASER_SWEEP, s.centre);
    if (s.bankAtTop) plugin.setParameter(param::RES_VOLUME, 1.0f);
    plugin.resume();

    test::MidiList note({{0, 0x90, 60, 100}});
    plugin.processEvents(note.get());

    std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
    float* ins[] = {inL.data(), inR.data()};
    float* outs[] = {outL.data(), outR.data()};
    uint32_t left = 1, right = 2;
    const auto noise = [](uint32_t& state) {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    };
    Rendered r;
    r.second = s.rate / kBlock;
    const int loud = kNoiseSeconds * r.second, least = (kNoiseSeconds + kSilentSeconds) * r.second;
    const int most = (kNoiseSeconds + kLongestTailSeconds) * r.second;
    int belowLimit = 0;  // blocks in a row under the engine's limit
    const auto keep = static_cast<std::size_t>(r.second) * kBlock;
    const auto keepLastSecond = [&r, keep] {
        r.lastLeft.erase(r.lastLeft.begin(), r.lastLeft.end() - static_cast<std::ptrdiff_t>(keep));
        r.lastRight.erase(r.lastRight.begin(), r.lastRight.end() - static_cast<std::ptrdiff_t>(keep));
    };
    for (int b = 0; b < most && (b < least || belowLimit < r.second); ++b) {
        for (VstInt32 i = 0; i < kBlock; ++i) {
            inL[i] = b < loud ? noise(left) : 0.0f;
            inR[i] = b < loud ? noise(right) : 0.0f;
        }
        plugin.processReplacing(ins, outs, kBlock);
        double p = 0.0;
        for (VstInt32 i = 0; i < kBlock; ++i) {
            EXPECT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << "block " << b;
            p = std::max({p, double(std::fabs(outL[i])), double(std::fabs(outR[i]))});
        }
        r.peaks.push_back(p);
        belowLimit = p < kEngineLimit ? belowLimit + 1 : 0;
        r.lastLeft.insert(r.lastLeft.end(), outL.begin(), outL.end());
        r.lastRight.insert(r.lastRight.end(), outR.begin(), outR.end());
        if (r.lastLeft.size() > 2 * keep) keepLastSecond();
    }
    keepLastSecond();
    return r;
}

double rms(const std::vector<float>& left, const std::vector<float>& right, std::size_t from,
           std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += double(left[i]) * left[i] + double(right[i]) * right[i];
    return std::sqrt(sum / double(2 * (to - from)));
}

int controlIndex(ParameterId id) {
    const std::vector<ParameterId> controls = effectControls();
    return static_cast<int>(std::find(controls.begin(), controls.end(), id) - controls.begin());
}

bool slowPhaser(const BusSetup& s) {
    return s.phaser && s.centre == 0.0f && s.set->value(controlIndex(param::PHASER_RES)) == 1.0f;
}

std::string describe(const BusSetup& s) {
    return std::to_string(s.rate) + " Hz, " + s.set->name +
           (s.phaser ? ", phaser, centre at " + std::to_string(static_cast<int>(s.centre)) : ", chorus");
}

TEST(BusEffects, EveryControlAtItsEndsAtEveryRateStaysFiniteAndRingsDown) {
    for (const int rate : {44100, 96000, 192000}) {
        for (const bool phaser : {false, true}) {
            for (const Extremes& set : kSets) {
                for (const float centre : {0.0f, 1.0f}) {
                    if (!phaser && centre > 0.0f) continue;  // the chorus has no centre
                    const BusSetup s{rate, phaser, &set, centre, true};
                    SCOPED_TRACE(describe(s));
                    const Rendered r = render(s);
                    const int stop = kNoiseSeconds * r.second;
                    double loud = 0.0, early = 0.0, late = 0.0;
                    for (int b = 0; b < static_cast<int>(r.peaks.size()); ++b) {
                        if (b < stop) loud = std::max(loud, r.peaks[b]);
                        if (b >= stop && b < stop + r.second / 2) early = std::max(early, r.peaks[b]);
                        if (b >= static_cast<int>(r.peaks.size()) - r.second / 2)
                            late = std::max(late, r.peaks[b]);
                    }
                    EXPECT_LE(loud, kEngineLimit);
                    EXPECT_LE(late, early) << "nothing grows once the input stops";
                    const std::size_t half = r.lastLeft.size() / 2;
                    const double first = rms(r.lastLeft, r.lastRight, 0, half);
                    const double last = rms(r.lastLeft, r.lastRight, half, r.lastLeft.size());
                    if (last < kTailFloor) continue;
                    const double dbPerSecond = 20.0 * std::log10(first / last) * 2.0;
                    EXPECT_GE(dbPerSecond, slowPhaser(s) ? kSlowPhaserDbPerSecond : kDecayDbPerSecond)
                        << "last second from " << first << " to " << last << ", "
                        << r.peaks.size() / r.second - kNoiseSeconds << " s after the input stopped";
                }
            }
        }
    }
}

// The filter bank at its top volume with every band at its top under loud noise drives each bus to
// the engine's limit, never to silence: not on one bus alone, nor with both playing.
TEST(BusEffects, BankAtItsTopVolumeUnderLoudInputNeverSilencesABus) {
    const Extremes& set = kSets[3];  // every band at its top, the phaser chosen; the volume set here
    for (const int rate : {44100, 96000, 192000}) {
        for (const bool both : {false, true}) {
            const BusSetup s{rate, true, &set, 0.0f, both, true};
            SCOPED_TRACE(describe(s) + (both ? ", both buses" : ", bus 1 alone"));
            const Rendered r = render(s);
            for (int b = 0; b < kNoiseSeconds * r.second; ++b)
                ASSERT_GT(r.peaks[b], 1.0) << "block " << b;  // the noise's own level
        }
    }
}

}  // namespace
}  // namespace ostinar
