// The filter's Zorm family measured on the rendered signal: the ladder's four-pole slope and its
// self-oscillation started by the kick, the high-pass slope, the band edges against the width, and
// hostile FM that never makes the output non-finite; band voices run together as each runs alone.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/filter_rig.h"

namespace ostinar::test {
namespace {

constexpr double kRates[] = {44100.0, 96000.0};
constexpr int32_t kLowPass = 6, kLadder = 12, kHighPass = 13, kBandPass = 14, kBandReject = 15;

TEST(FilterZorm, LadderIsAFourPoleLowPassWithTwiceTheGainInItsPassBand) {
    for (const double rate : kRates) {
        const FilterCommand ladder{kLadder, 1000.0f, 0.0f};
        // Output twice the last stage: +6 dB where the four poles do not act yet.
        const double pass = responseDb(rate, ladder, 125.0);
        EXPECT_NEAR(pass, 20.0 * std::log10(2.0), 0.4) << rate;
        // Four one-pole stages, each about 3 dB down at the cutoff.
        EXPECT_NEAR(responseDb(rate, ladder, 1000.0) - pass, -12.0, 1.5) << rate;
        // Far above the cutoff each stage falls 6 dB an octave: 24 dB an octave in all.
        const double slope = responseDb(rate, ladder, 8000.0) - responseDb(rate, ladder, 4000.0);
        EXPECT_NEAR(slope, -24.0, 3.0) << rate;
    }
}

// Silence in, the ladder entered from the Biquad family at full resonance: the kick starts an
// oscillation near the cutoff that holds at a bounded level. Just below the kick's threshold of
// resonance the same patch stays silent.
TEST(FilterZorm, LadderOscillatesByItselfNearItsCutoffAfterTheKick) {
    for (const double rate : kRates) {
        for (const float cutoff : {500.0f, 2000.0f}) {
            FilterRig r(rate);
            r.set({kLowPass, cutoff, 0.0f});
            r.run(std::vector<float>(2048, 0.0f));
            r.set({kLadder, cutoff, 20.0f});
            const auto frames = static_cast<std::size_t>(rate);
            const auto& out = r.run(std::vector<float>(frames, 0.0f));
            ASSERT_TRUE(allFinite(out));
            const auto last = tail(out, frames / 4);
            EXPECT_GT(rms(last), 0.05) << rate << " " << cutoff;
            EXPECT_LT(peak(out), 4.0) << rate << " " << cutoff;
            EXPECT_NEAR(frequencyByZeroCrossings(last, rate), cutoff, 0.2 * cutoff) << rate << " " << cutoff;
        }
        FilterRig quiet(rate);
        quiet.set({kLadder, 1000.0f, 19.0f});
        EXPECT_EQ(peak(quiet.run(std::vector<float>(static_cast<std::size_t>(rate / 2), 0.0f))), 0.0) << rate;
    }
}

TEST(FilterZorm, HighPassFallsFourPolesAnOctaveBelowItsCutoff) {
    for (const double rate : kRates) {
        const FilterCommand highPass{kHighPass, 1000.0f, 0.0f};
        const double top = responseDb(rate, highPass, 8000.0);
        EXPECT_NEAR(top, 0.0, 2.0) << rate;
        const double slope = responseDb(rate, highPass, 125.0) - responseDb(rate, highPass, 62.5);
        EXPECT_NEAR(slope, 24.0, 2.5) << rate;
        EXPECT_LT(responseDb(rate, highPass, 250.0), top - 30.0) << rate;
    }
}

// The band edges sit at 8^-width and 8^width times the cutoff (exchanged for the band-reject).
TEST(FilterZorm, BandEdgesFollowTheWidth) {
    for (const double rate : kRates) {
        const auto at = [rate](int32_t type, float width, double hz) {
            return responseDb(rate, {type, 1000.0f, 0.0f, 0.0f, width}, hz);
        };
        // Band-pass: the centre passes far better than a point two octaves outside either edge.
        for (const float width : {0.2f, 0.5f}) {
            const double centre = at(kBandPass, width, 1000.0);
            const double edge = std::pow(8.0, width);
            EXPECT_GT(centre - at(kBandPass, width, 1000.0 * edge * 4.0), 20.0) << rate << " " << width;
            EXPECT_GT(centre - at(kBandPass, width, 1000.0 / edge / 4.0), 20.0) << rate << " " << width;
        }
        // A wider band passes more an octave off centre, and a wider stop band takes more away.
        EXPECT_GT(at(kBandPass, 0.6f, 2000.0) - at(kBandPass, 0.1f, 2000.0), 6.0) << rate;
        EXPECT_LT(at(kBandReject, 0.6f, 1000.0) - at(kBandReject, 0.1f, 1000.0), -10.0) << rate;
        // The band-reject passes both far sides (its high-pass sections lose a little toward the top).
        EXPECT_NEAR(at(kBandReject, 0.5f, 50.0), 0.0, 1.5) << rate;
        EXPECT_GT(at(kBandReject, 0.5f, 16000.0), -4.0) << rate;
    }
}

// FM stepped to +/-1e30 and NaN and back, into every Zorm type and the low-pass: the output stays
// finite throughout and sounds again afterwards.
TEST(FilterZorm, HostileFmNeverMakesTheOutputNonFinite) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t type;
        double passHz;
    };
    for (const Case c : {Case{kLowPass, 300.0}, Case{kLadder, 300.0}, Case{kHighPass, 6000.0},
                         Case{kBandPass, 1000.0}, Case{kBandReject, 100.0}}) {
        const int32_t type = c.type;
        FilterRig r(44100.0);
        r.set({type, 1000.0f, 10.0f, 0.0f, 0.4f});
        r.setAmounts(1.0f, 1.0f);
        std::vector<float> fm(kSilentHistory + kBlockSize, 0.0f);
        SignalPort port;
        port.data = fm.data() + kSilentHistory;
        port.historyLength = kHistoryLength;
        port.blockLength = kBlockSize;
        SynthEngine& e = r.fixture().engine();
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            e.bindInput(kInFilter1Fm1, &port, v);
            e.bindInput(kInFilter1Rm, &port, v);
        }
        const auto input = sine(c.passHz, 0.25, 22050, 44100.0);
        r.run(input);
        const double before = rms(tail(r.fixture().left(), 4410));
        ASSERT_GT(before, 0.01) << type;
        for (const float hostile : {1e30f, -1e30f, kNaN, std::numeric_limits<float>::infinity(), 0.0f}) {
            std::fill(fm.begin(), fm.end(), hostile);
            ASSERT_TRUE(allFinite(r.run(input))) << type << " " << hostile;
        }
        EXPECT_NEAR(rms(tail(r.fixture().left(), 4410)), before, 0.05 * before) << type;
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            e.clearInput(kInFilter1Fm1, v);
            e.clearInput(kInFilter1Rm, v);
        }
    }
}

// The band voices of a block run beside one another; each still gives what it gives alone, to the
// bit, whatever the others do. Voices differ in cutoff and width, and some have audio-rate FM (their
// edges glide sample by sample), RM, both or neither.
TEST(FilterZorm, BandVoicesRunTogetherGiveWhatEachGivesAlone) {
    constexpr int32_t kBlocks = 24;
    // One signal per voice slot, a block long after its history, the same every block.
    struct VoiceSignals {
        std::vector<float> samples = std::vector<float>(size_t(kVoiceSlots) * kBufferLength);
        SignalPort ports[kVoiceSlots];
        VoiceSignals(double step, double amplitude) {
            for (int32_t v = 0; v < kVoiceSlots; ++v) {
                float* b = samples.data() + size_t(v) * kBufferLength;
                for (int32_t i = 0; i < kBufferLength; ++i)
                    b[i] = float(amplitude * std::sin(step * (v + 1) * i));
                ports[v].data = b + kHistoryLength;
                ports[v].historyLength = kHistoryLength;
                ports[v].blockLength = kBlockSize;
            }
        }
    };
    VoiceSignals audio(0.05, 0.5), fm(0.013, 0.4), rm(0.021, 0.6);
    // Every voice's output over the blocks, with only `alone` sounding, or every voice where it is -1.
    const auto render = [&](int32_t type, int32_t alone) {
        EngineFixture rig;
        FilterModule& f = rig->filters[0];
        FilterSettings& s = rig->filterSettings;
        s.voiceCount = kVoiceSlots;
        f.handleMessage(s, kFilterCodeVoiceCount);
        f.handleMessage(s, kFilterCodeSoundingVoices);
        // The drift is one generator for the whole module, stepped once per running voice.
        s.driftRate = s.driftDepth = 0.0f;
        f.handleMessage(s, kFilterCodeDrift);
        s.fmAmount1 = 0.5f;
        s.fmAmount2 = s.fmAmount3 = 0.0f;
        s.rmAmount = 0.7f;
        f.handleMessage(s, kFilterCodeAmounts);
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            f.getOutput(v);
            f.bindAudioInput(&audio.ports[v], v);
            if (v % 3 != 0) f.bindInput(FilterModule::kFm1Slot, &fm.ports[v], v);
            if (v % 2 != 0) f.bindInput(FilterModule::kRmSlot, &rm.ports[v], v);
            s.voice = v;
            s.cutoff = 300.0f + 97.0f * float(v);
            s.resonance = 4.0f;
            s.width = 0.2f;
            s.type = type;
            s.gainDb = 0.0f;
            f.handleMessage(s, kFilterCodePitch);
            s.voiceState = alone < 0 || v == alone ? kVoiceSounding : kVoiceFree;
            f.handleMessage(s, kFilterCodeVoiceState);
        }
        std::vector<std::vector<float>> out(kVoiceSlots);
        for (int32_t b = 0; b < kBlocks; ++b) {
            f.process();
            for (int32_t v = 0; v < kVoiceSlots; ++v)
                out[size_t(v)].insert(out[size_t(v)].end(), f.port(v).data, f.port(v).data + kBlockSize);
        }
        return out;
    };
    for (const int32_t type : {kBandPass, kBandReject}) {
        const auto together = render(type, -1);
        for (const int32_t v : {0, 1, 2, 3, 5, 17, 31}) {
            const auto alone = render(type, v);
            ASSERT_GT(peak(alone[size_t(v)]), 0.001) << type << " voice " << v;
            for (size_t i = 0; i < alone[size_t(v)].size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(together[size_t(v)][i]),
                          std::bit_cast<uint32_t>(alone[size_t(v)][i]))
                    << type << " voice " << v << " sample " << i;
        }
    }
}

}  // namespace
}  // namespace ostinar::test
