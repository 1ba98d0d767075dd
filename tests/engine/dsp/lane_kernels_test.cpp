// Voice slots run side by side against the same voices run one after the other, over a table of
// paths and voice counts (counts that leave a group of lanes part-filled included), and every
// build of the lane kernels the processor has against the baseline one. Each lane does a voice's arithmetic
// in the voice's own order, so the outputs and memories are equal to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/dsp/biquad_design.h"
#include "engine/dsp/biquad_lanes.h"
#include "engine/dsp/envelope_lanes.h"
#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/mixer_gain_lanes.h"
#include "engine/dsp/zorm_ladder.h"
#include "tests/engine/dsp/lane_builds.h"

namespace ostinar {
namespace {

constexpr int kBlocks = 24;

// Every voice slot's block of samples for one block, per voice: input, cutoff modulation, output.
struct VoiceBlocks {
    std::vector<float> in, cv, out;
    explicit VoiceBlocks(int voices)
        : in(voices * kBlockSize), cv(voices * kBlockSize), out(voices * kBlockSize) {}
};

// Voices take scattered slots, so a lane that reads or writes another lane's slot shows.
int slotOf(int k) { return (k * 13 + 5) % kVoiceSlots; }
// Voices in consecutive slots, as voices sounding together usually are, but for the wrap from the
// last slot to the first.
int nextSlotOf(int k) { return (k + 3) % kVoiceSlots; }

// Every third voice's cutoff modulation holds still over each block, as a control-rate source's does.
bool steadyCv(int k) { return k % 3 == 2; }
// The same, and every voice of the first group of eight, as under control-rate sources alone.
bool firstGroupSteadyCv(int k) { return k < 8 || steadyCv(k); }

// A loud saw per voice (hot enough to reach the saturation), a different pitch each, with audio-rate
// cutoff modulation (steady for the voices `steady` picks) and a little of the voice's index so no
// two lanes are alike.
void fillBlock(VoiceBlocks& b, int voices, int block, bool (*steady)(int) = steadyCv) {
    for (int k = 0; k < voices; ++k)
        for (int i = 0; i < kBlockSize; ++i) {
            const double t = double(block * kBlockSize + (steady(k) ? 0 : i));
            const double phase = std::fmod(double(block * kBlockSize + i) * (0.003 + 0.0017 * k), 1.0);
            b.in[k * kBlockSize + i] = float(3.0 * (phase - 0.5));
            b.cv[k * kBlockSize + i] = float(0.4 * std::sin(t * (0.01 + 0.002 * k)) - 0.1 * k / voices);
        }
}

// 512^x over [-3, 3) with one guard entry.
struct Exp512 {
    std::vector<float> data;
    RangeTable table;
    Exp512() : data(4097) {
        for (int i = 0; i <= 4096; ++i) data[i] = float(std::pow(512.0, -3.0 + 6.0 * i / 4096.0));
        table = RangeTable{4096, data.data(), -3.0f, 3.0f};
    }
};

struct LadderRun {
    ZormLadderState state;
    std::vector<float> outputs;  // every block's output, voice after voice
};

using LadderKernel = void (*)(ZormLadderState&, ZormLadderVoice*, int32_t, int32_t, const ZormLadderSetup&);

ZormLadderSetup ladderSetup(const float (&saturation)[kZormSaturationSize]) {
    static const Exp512 exp512;
    return ZormLadderSetup{20000.0f * 0.5f, 1.0f / 44100.0f, ScaledRangeLookup(exp512.table), saturation};
}

// Voice k's block in b, at slot `slot`, with a cutoff and a resonance of its own.
ZormLadderVoice ladderVoice(VoiceBlocks& b, int k, int slot, bool steady) {
    return ZormLadderVoice{slot,
                           &b.in[k * kBlockSize],
                           &b.out[k * kBlockSize],
                           &b.cv[k * kBlockSize],
                           300.0f + 250.0f * k,
                           0.5f + 0.11f * k,
                           steady};
}

// `drive` scales the inputs, which fall silent from block `silentFrom` on; voice k takes slot
// slot(k), and its cutoff modulation holds still over each block where steady(k).
LadderRun runLadder(int voices, LadderKernel kernel, float drive = 1.0f, int silentFrom = kBlocks,
                    int (*slot)(int) = slotOf, bool (*steady)(int) = steadyCv) {
    float saturation[kZormSaturationSize];
    buildZormSaturation(saturation);
    const ZormLadderSetup setup = ladderSetup(saturation);
    LadderRun run;
    VoiceBlocks b(voices);
    std::vector<ZormLadderVoice> queue(voices);
    for (int block = 0; block < kBlocks; ++block) {
        fillBlock(b, voices, block, steady);
        for (float& x : b.in) x = block < silentFrom ? x * drive : 0.0f;
        for (int k = 0; k < voices; ++k) queue[k] = ladderVoice(b, k, slot(k), steady(k));
        kernel(run.state, queue.data(), voices, kBlockSize, setup);
        run.outputs.insert(run.outputs.end(), b.out.begin(), b.out.end());
    }
    return run;
}

void expectSameLadders(const LadderRun& a, const LadderRun& b) {
    ASSERT_EQ(a.outputs.size(), b.outputs.size());
    for (std::size_t i = 0; i < a.outputs.size(); ++i)
        ASSERT_EQ(a.outputs[i], b.outputs[i]) << "sample " << i % kBlockSize << " of voice "
                                              << (i / kBlockSize) % (a.outputs.size() / kBlockSize / kBlocks)
                                              << " in block " << i / (a.outputs.size() / kBlocks);
    for (int v = 0; v < kVoiceSlots; ++v) {
        for (int st = 0; st < 4; ++st) EXPECT_EQ(a.state.stage[st][v], b.state.stage[st][v]) << "slot " << v;
        EXPECT_EQ(a.state.saturated[v], b.state.saturated[v]) << "slot " << v;
        EXPECT_EQ(a.state.cutoff[v], b.state.cutoff[v]) << "slot " << v;
        EXPECT_EQ(a.state.feedback[v], b.state.feedback[v]) << "slot " << v;
        EXPECT_EQ(a.state.previousSample[v], b.state.previousSample[v]) << "slot " << v;
    }
}

// Gliding biquads of every response, each voice with a cutoff, Q and gain of its own that move from
// block to block, over blocks of several lengths (a tail after the groups of eight, and a block
// longer than the lanes' rows). Odd voices filter in place.
struct Tangent {
    std::vector<float> data;
    RangeTable table;
    Tangent() : data(4097) {
        for (int i = 0; i <= 4096; ++i) data[i] = float(std::tan(1.5707 * i / 4096.0));
        table = RangeTable{4096, data.data(), 0.0f, 1.5707f};
    }
};

struct BiquadRun {
    std::vector<float> outputs;
    std::vector<BiquadCoefficients> coefficients;
    std::vector<BiquadMemory> memories;
};

BiquadRun runBiquads(int voices, double glide, bool lanes) {
    static const Tangent tangent;
    const BiquadRate rate{44100.0f, 1.0f / 44100.0f, ScaledRangeLookup(tangent.table)};
    constexpr int kLongest = 100;
    std::vector<float> in(voices * kLongest), out(voices * kLongest);
    std::vector<BiquadCoefficients> current(voices), target(voices);
    std::vector<BiquadMemory> memory(voices);
    std::vector<BiquadLaneVoice> queue(voices);
    BiquadRun r;
    int t = 0, block = 0;
    for (int n : {44, 1, 30, 100, 44, 9, 44}) {
        for (int k = 0; k < voices; ++k) {
            const int32_t type = 4 + k % 8;  // bell .. bypass
            const auto cutoff = float(150.0 * (1 + k % 6) * (1.0 + 0.6 * std::sin(0.7 * block + k)));
            const float q = 0.4f + 0.9f * float(k % 7), gainDb = -15.0f + 5.0f * float((k + block) % 7);
            target[k] = designFilterBiquad(type, cutoff, q, gainDb, rate);
            if (block == 0) current[k] = designFilterBiquad(type, 2.0f * cutoff, q, -gainDb, rate);
            float* samples = &in[k * kLongest];
            for (int i = 0; i < n; ++i) {
                const double phase = std::fmod(double(t + i) * (0.004 + 0.0013 * k), 1.0);
                samples[i] = float(phase - 0.5 + 0.3 * std::sin(double(t + i) * (0.2 + 0.01 * k)));
            }
            float* result = k % 2 ? samples : &out[k * kLongest];
            queue[k] = BiquadLaneVoice{&current[k], &target[k], &memory[k], samples, result};
        }
        if (lanes)
            runGlidingBiquads(queue.data(), voices, glide, n);
        else
            for (const BiquadLaneVoice& v : queue)
                runGlidingBiquad(*v.current, *v.target, glide, *v.memory, v.in, v.out, n);
        for (const BiquadLaneVoice& v : queue) r.outputs.insert(r.outputs.end(), v.out, v.out + n);
        t += n;
        ++block;
    }
    r.coefficients = current;
    r.memories = memory;
    return r;
}

void expectSameBiquads(int voices, double glide) {
    const BiquadRun lanes = runBiquads(voices, glide, true), alone = runBiquads(voices, glide, false);
    float peak = 0.0f;
    for (float y : alone.outputs) peak = std::max(peak, std::fabs(y));
    EXPECT_GT(peak, 0.1f) << "the biquads are silent";
    ASSERT_EQ(lanes.outputs.size(), alone.outputs.size());
    for (std::size_t i = 0; i < lanes.outputs.size(); ++i)
        ASSERT_EQ(lanes.outputs[i], alone.outputs[i]) << "sample " << i;
    for (int k = 0; k < voices; ++k) {
        const BiquadCoefficients &a = lanes.coefficients[k], &b = alone.coefficients[k];
        EXPECT_TRUE(a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2)
            << "voice " << k;
        const BiquadMemory &m = lanes.memories[k], &n = alone.memories[k];
        EXPECT_TRUE(m.x1 == n.x1 && m.x2 == n.x2 && m.y1 == n.y1 && m.y2 == n.y2) << "voice " << k;
    }
}

// The lanes mark exactly the voices whose block comes out with an infinity or a NaN: a NaN or an
// infinity read in, and a finite input the shelf lifts beyond single precision (finite as a double,
// infinite once rounded to the output's float).
TEST(BiquadLanes, MarkTheVoicesWhoseOutputIsNotFinite) {
    static const Tangent tangent;
    const BiquadRate rate{44100.0f, 1.0f / 44100.0f, ScaledRangeLookup(tangent.table)};
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN(),
                    kInf = std::numeric_limits<float>::infinity();
    struct Odd {
        int voice, at;
        float value;
    };
    constexpr Odd kOdd[] = {{0, 0, kNaN}, {2, 43, kInf}, {9, 17, -kInf}, {12, 5, 3.0e38f}, {31, 30, kNaN}};
    const BiquadCoefficients shelf = designFilterBiquad(8, 1000.0f, 0.7f, 24.0f, rate);
    const testing::BestLaneBuildAfter restore;
    for (const LaneBuild build : testing::runnableLaneBuilds())
        for (const int voices : {1, 3, 8, 13, 32}) {
            useLaneBuild(build);
            std::vector<float> samples(voices * kBlockSize);
            std::vector<BiquadCoefficients> current(voices, shelf), target(voices, shelf);
            std::vector<BiquadMemory> memory(voices);
            std::vector<BiquadLaneVoice> queue(voices);
            std::vector<bool> odd(voices, false);
            for (int k = 0; k < voices; ++k) {
                float* x = &samples[k * kBlockSize];
                for (int i = 0; i < kBlockSize; ++i) x[i] = 0.5f * std::sin(0.1f * float(i + k));
                queue[k] = BiquadLaneVoice{&current[k], &target[k], &memory[k], x, x};
            }
            for (const Odd& o : kOdd)
                if (o.voice < voices) {
                    samples[o.voice * kBlockSize + o.at] = o.value;
                    odd[o.voice] = true;
                }
            runGlidingBiquads(queue.data(), voices, 0.001, kBlockSize);
            for (int k = 0; k < voices; ++k) {
                const float* y = &samples[k * kBlockSize];
                const bool nonFinite =
                    std::any_of(y, y + kBlockSize, [](float v) { return !std::isfinite(v); });
                EXPECT_EQ(nonFinite, odd[k]) << "voice " << k << " of " << voices;
                EXPECT_EQ(queue[k].nonFinite, nonFinite)
                    << "voice " << k << " of " << voices << ", " << testing::laneBuildName(build);
            }
        }
}

// The filter's designs of many voices side by side against the one-voice design, bit for bit:
// every type code (the Zorm codes and codes outside the table give the identity), cutoffs whose
// pre-warp falls under 1 Hz, resonances under the least Q, boosts, cuts and exactly 0 dB, in runs
// that leave the last group of lanes part-filled.
TEST(BiquadDesignLanes, EqualTheOneVoiceDesignToTheBit) {
    static const Tangent tangent;
    const BiquadRate rate{44100.0f, 1.0f / 44100.0f, ScaledRangeLookup(tangent.table)};
    constexpr float kCutoffs[] = {0.001f, 0.5f, 30.0f, 440.0f, 5000.0f, 19000.0f};
    constexpr float kQs[] = {0.0f, 0.0005f, 0.707f, 12.0f};
    constexpr float kGains[] = {0.0f, 9.0f, -15.0f, 0.25f};
    std::vector<FilterBiquadRequest> requests;
    std::vector<BiquadCoefficients> lanes;
    for (int32_t type = 0; type <= 16; ++type)
        for (const float cutoff : kCutoffs)
            for (const float q : kQs)
                for (const float gain : kGains) requests.push_back({type, cutoff, q, gain, nullptr});
    lanes.resize(requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) requests[i].out = &lanes[i];
    const testing::BestLaneBuildAfter restore;
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        useLaneBuild(build);
        std::fill(lanes.begin(), lanes.end(), BiquadCoefficients{-1.0, -1.0, -1.0, -1.0, -1.0});
        for (std::size_t first = 0; first < requests.size(); first += 13)
            designFilterBiquads(&requests[first], int32_t(std::min<std::size_t>(13, requests.size() - first)),
                                rate);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const FilterBiquadRequest& r = requests[i];
            const BiquadCoefficients one = designFilterBiquad(r.type, r.cutoffHz, r.q, r.gainDb, rate);
            ASSERT_EQ(std::memcmp(&one, &lanes[i], sizeof one), 0)
                << "type " << r.type << " cutoff " << r.cutoffHz << " q " << r.q << " gain " << r.gainDb
                << ", " << testing::laneBuildName(build);
        }
    }
}

// Envelope segments: every voice starts from its own value (the release's from just above the
// floor for the later voices, so some cross it inside the block and snap, and some not).
using EnvelopeKernel = void (*)(EnvelopeLaneRun&, int);

struct EnvelopeRun {
    std::vector<float> samples;
    std::vector<float> ends;
    std::vector<bool> below;
};

EnvelopeRun runEnvelope(int voices, EnvelopeKernel kernel, float startScale) {
    std::vector<float> blocks(voices * kBlockSize, -1.0f);
    EnvelopeLaneRun run;
    for (int k = 0; k < voices; ++k)
        run.add(&blocks[slotOf(k) % voices * kBlockSize], startScale * (1.0f + k) / voices);
    kernel(run, kBlockSize);
    EnvelopeRun r{blocks, {}, {}};
    for (int k = 0; k < voices; ++k) {
        r.ends.push_back(run.end[k]);
        r.below.push_back(run.below[k]);
    }
    return r;
}

void expectSameEnvelopes(int voices, EnvelopeKernel lanes, EnvelopeKernel alone, float startScale) {
    const EnvelopeRun a = runEnvelope(voices, lanes, startScale), b = runEnvelope(voices, alone, startScale);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.ends, b.ends);
    EXPECT_EQ(a.below, b.below);
}

// Mixer gain stages with audio-rate AM over blocks of several lengths (tails of one to three
// samples after the groups of four included). Samples and AM values reach the clamps (NaN,
// infinities, beyond 1e6) and the exponent's bounds, and each voice glides from a gain of its own.
struct TenToThe {
    std::vector<float> data;
    RangeTable table;
    TenToThe(int size, float lo, float hi) : data(size) {
        for (int i = 0; i < size; ++i) data[i] = float(std::pow(10.0, lo + (hi - lo) * double(i) / size));
        table = RangeTable{size, data.data(), lo, hi};
    }
};

struct GainRun {
    std::vector<float> outputs, gains;
};

GainRun runMixerGains(int voices, const MixerGainStage& stage, bool lanes) {
    constexpr int kLongest = MixerGainStage::kMaxBlockSize;
    constexpr float kOdd[] = {NAN, INFINITY, -INFINITY, 3.0e6f, -2.0e7f};
    std::vector<float> x(voices * kLongest), am(voices * kLongest), y(voices * kLongest);
    std::vector<float> gains(voices);
    for (int k = 0; k < voices; ++k) gains[k] = stage.level * (0.1f + 0.37f * float(k % 5));
    GainRun r;
    int t = 0;
    for (int n : {44, 7, 64, 1, 30, 45, 44}) {
        for (int k = 0; k < voices; ++k)
            for (int i = 0; i < n; ++i) {
                const double time = double(t + i);
                x[k * kLongest + i] = float(0.8 * std::sin(time * (0.05 + 0.01 * k)));
                am[k * kLongest + i] = float((1.0 + 0.4 * k) * std::sin(time * (0.02 + 0.003 * k)) - 0.5);
                if ((i * 7 + k) % 23 == 0) x[k * kLongest + i] = kOdd[(i + k) % 5];
                if ((i * 5 + k) % 37 == 0) am[k * kLongest + i] = kOdd[(i + 2 * k) % 5];
            }
        if (lanes) {
            MixerGainLaneRun run;
            for (int k = 0; k < voices; ++k)
                run.add(&x[k * kLongest], &am[k * kLongest], &y[k * kLongest], gains[k]);
            runMixerGainLanes(stage, run, n);
            for (int k = 0; k < voices; ++k) gains[k] = run.gain[k];
        } else {
            for (int k = 0; k < voices; ++k)
                gains[k] =
                    stage.run(gains[k], &x[k * kLongest], &am[k * kLongest], false, &y[k * kLongest], n);
        }
        for (int k = 0; k < voices; ++k) {
            r.outputs.insert(r.outputs.end(), y.begin() + k * kLongest, y.begin() + k * kLongest + n);
            r.gains.push_back(gains[k]);
        }
        t += n;
    }
    return r;
}

void expectSameMixerGains(int voices, const MixerGainStage& stage) {
    const GainRun lanes = runMixerGains(voices, stage, true), alone = runMixerGains(voices, stage, false);
    float peak = 0.0f;
    for (float v : alone.outputs) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.01f * std::fabs(stage.level)) << "the channel is silent";
    EXPECT_EQ(lanes.outputs, alone.outputs);
    EXPECT_EQ(lanes.gains, alone.gains);
}

// The engine's 10^x table over [-3, 3), and a short one over [-2, 2) that the bounded exponent
// overruns, so reads at and beyond its last entry come up.
MixerGainStage mixerStage(const TenToThe& table, float level, float amount, bool linear) {
    MixerGainStage stage;
    stage.level = level;
    stage.amAmount = amount;
    stage.coef = 0.073f;
    stage.linear = linear;
    stage.exp10 = ScaledRangeLookup(table.table);
    return stage;
}

// A steady gain (no AM, or AM at control rate, the gain already at its target) scales the clamped
// samples eight at a time and may add them into a chain head's block in the same pass: in both
// builds, every sample is the target times the clamped sample and every sum gains exactly that,
// over block lengths with every tail after the groups of eight, samples at the clamps included.
TEST(MixerSteadyGain, EverySampleIsTheTargetTimesTheClampedSample) {
    constexpr int kLongest = MixerGainStage::kMaxBlockSize;
    constexpr float kOdd[] = {NAN, INFINITY, -INFINITY, 3.0e6f, -2.0e7f, -0.0f, 1.0e6f, -1.0e6f};
    static const TenToThe engineTable(4096, -3.0f, 3.0f);
    const float controlAm[] = {0.3f};
    struct Case {
        const char* name;
        MixerGainStage stage;
        const float* am;
        float target;
    };
    const MixerGainStage plain = mixerStage(engineTable, -0.7f, 0.0f, false);
    const MixerGainStage linear = mixerStage(engineTable, 1.3f, 2.0f, true);
    const MixerGainStage exponential = mixerStage(engineTable, 0.9f, 1.5f, false);
    const Case cases[] = {
        {"no AM", plain, nullptr, plain.level},
        {"linear AM", linear, controlAm, (linear.amAmount * controlAm[0] + 1.0f) * 0.5f * linear.level},
        {"exponential AM", exponential, controlAm,
         exponential.exponentialGain(controlAm[0]) * exponential.level},
    };
    const testing::BestLaneBuildAfter restore;
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        useLaneBuild(build);
        for (const Case& c : cases)
            for (int n : {44, 1, 7, 8, 9, 15, 16, 17, 64}) {
                std::vector<float> x(kLongest), y(kLongest), sum(kLongest), before(kLongest);
                for (int i = 0; i < n; ++i) {
                    x[i] = i % 6 == 2 ? kOdd[(i / 6 + n) % 8] : float(0.9 * std::sin(0.3 * i + n));
                    sum[i] = before[i] = float(0.5 * std::cos(0.7 * i));
                }
                const std::string where = std::string(c.name) + ", n " + std::to_string(n) + ", " +
                                          testing::laneBuildName(build) + " build";
                for (float* into : {static_cast<float*>(nullptr), sum.data()}) {
                    const float g = c.stage.run(c.target, x.data(), c.am, true, y.data(), n, into);
                    EXPECT_EQ(g, c.target) << where;
                    for (int i = 0; i < n; ++i) {
                        const float expected = c.target * clampFinite(x[i], MixerGainStage::kInputLimit);
                        ASSERT_EQ(std::memcmp(&y[i], &expected, sizeof(float)), 0)
                            << where << ", sample " << i;
                        if (into) {
                            ASSERT_EQ(sum[i], before[i] + expected) << where << ", sample " << i;
                        }
                    }
                }
            }
    }
}

// One row: a path and a voice count. compare runs the path both ways and checks them equal.
struct LaneCase {
    std::string path;
    int voices;
    std::function<void(int)> compare;
};

void PrintTo(const LaneCase& c, std::ostream* out) { *out << c.path << "/" << c.voices; }

std::vector<LaneCase> laneCases() {
    const std::vector<std::pair<std::string, std::function<void(int)>>> paths = {
        {"Ladder",
         [](int voices) {
             // As played, and driven hard enough that the feedback's saturation is read over its
             // whole table, up to the top entry it is held at (|y4| of 4.9 and above). Then so
             // softly that the values stay where keeping them out of the subnormals changes them,
             // and falling silent after a soft start, so that the values decay into that range
             // within blocks that start above it.
             struct Drive {
                 float drive, least;
                 int silentFrom;
             };
             for (const auto [drive, least, silentFrom] :
                  {Drive{1.0f, 0.1f, kBlocks}, Drive{10.0f, 2.0f * 4.9f, kBlocks},
                   Drive{1e-24f, 1e-25f, kBlocks}, Drive{1e-16f, 1e-17f, 6}, Drive{1e-14f, 1e-15f, 2}}) {
                 const LadderRun lanes = runLadder(voices, runZormLadder, drive, silentFrom);
                 const LadderRun alone = runLadder(voices, runZormLadderOneByOne, drive, silentFrom);
                 float peak = 0.0f;
                 for (float y : alone.outputs) peak = std::max(peak, std::fabs(y));
                 EXPECT_GT(peak, least) << "the ladders are too quiet at drive " << drive;
                 expectSameLadders(lanes, alone);
             }
             expectSameLadders(runLadder(voices, runZormLadder, 1.0f, kBlocks, nextSlotOf),
                               runLadder(voices, runZormLadderOneByOne, 1.0f, kBlocks, nextSlotOf));
             expectSameLadders(
                 runLadder(voices, runZormLadder, 1.0f, kBlocks, slotOf, firstGroupSteadyCv),
                 runLadder(voices, runZormLadderOneByOne, 1.0f, kBlocks, slotOf, firstGroupSteadyCv));
         }},
        {"Biquad",
         [](int voices) {
             expectSameBiquads(voices, double(0.001f));  // the filter's glide
             expectSameBiquads(voices, 0.05);
         }},
        {"EnvelopeDecay",
         [](int voices) {
             // Toward 0.3 from above and below; `below` marks the voices that reach 0.3 + margin.
             const auto lanes = [](EnvelopeLaneRun& r, int n) {
                 glideEnvelopeLanes(r, n, 0.3f, 0.05f, 0.301f);
             };
             const auto alone = [](EnvelopeLaneRun& r, int n) {
                 glideEnvelopeOneByOne(r, n, 0.3f, 0.05f, 0.301f);
             };
             expectSameEnvelopes(voices, lanes, alone, 0.33f);
         }},
        {"EnvelopeRelease",
         [](int voices) {
             const auto lanes = [](EnvelopeLaneRun& r, int n) { releaseEnvelopeLanes(r, n, 0.01f, 1e-4f); };
             const auto alone = [](EnvelopeLaneRun& r, int n) {
                 releaseEnvelopeOneByOne(r, n, 0.01f, 1e-4f);
             };
             expectSameEnvelopes(voices, lanes, alone, 1.5e-4f);
             // A fall past the floor straight into the snapping range.
             const auto steep = [](EnvelopeLaneRun& r, int n) {
                 releaseEnvelopeLanes(r, n, 0.999999f, 1e-4f);
             };
             const auto steepAlone = [](EnvelopeLaneRun& r, int n) {
                 releaseEnvelopeOneByOne(r, n, 0.999999f, 1e-4f);
             };
             expectSameEnvelopes(voices, steep, steepAlone, 1e-30f);
         }},
        {"MixerGainExponential",
         [](int voices) {
             static const TenToThe engineTable(4096, -3.0f, 3.0f);
             expectSameMixerGains(voices, mixerStage(engineTable, 0.8f, 2.4f, false));
             expectSameMixerGains(voices, mixerStage(engineTable, -1.7f, 4.0f, false));
             // Gains small enough that keeping them out of the subnormals rounds them.
             expectSameMixerGains(voices, mixerStage(engineTable, 1.0e-17f, 4.0f, false));
         }},
        {"MixerGainShortTable",
         [](int voices) {
             static const TenToThe shortTable(4, -2.0f, 2.0f);
             expectSameMixerGains(voices, mixerStage(shortTable, -0.5f, 1.3f, false));
         }},
        {"MixerGainLinear",
         [](int voices) {
             static const TenToThe engineTable(4096, -3.0f, 3.0f);
             expectSameMixerGains(voices, mixerStage(engineTable, 1.2f, 3.0f, true));
         }},
    };
    std::vector<LaneCase> cases;
    for (const auto& [path, compare] : paths)
        for (int voices : {1, 3, 8, 12, 20, 32}) cases.push_back({path, voices, compare});
    return cases;
}

class LanesAgainstOneByOne : public ::testing::TestWithParam<LaneCase> {
protected:
    void TearDown() override { useLaneBuild(bestLaneBuild()); }
};

TEST_P(LanesAgainstOneByOne, SameSamplesAndMemoriesInEveryBuild) {
    const LaneCase& c = GetParam();
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        SCOPED_TRACE(testing::laneBuildName(build));
        useLaneBuild(build);
        c.compare(c.voices);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LanesAgainstOneByOne, ::testing::ValuesIn(laneCases()), [](const auto& info) {
    return info.param.path + "_" + std::to_string(info.param.voices);
});

TEST(LaneDispatch, EveryBuildChosenRendersTheSameLadders) {
    const testing::BestLaneBuildAfter restore;
    useLaneBuild(LaneBuild::Baseline);
    EXPECT_FALSE(wideLanesEnabled());
    const LadderRun baseline = runLadder(32, runZormLadder);
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        useLaneBuild(build);
        EXPECT_EQ(laneBuild(), build);
        SCOPED_TRACE(testing::laneBuildName(build));
        expectSameLadders(runLadder(32, runZormLadder), baseline);
    }
    useLaneBuild(LaneBuild::Avx512);
    EXPECT_EQ(laneBuild(), bestLaneBuild()) << "a build the processor lacks runs its best instead";
}

// A NaN or an infinity in some voices' inputs in the second of three blocks: the run marks exactly
// those voices, in the lanes of every build as one by one; cleared, they are marked no more.
TEST(ZormLadderLanes, MarkTheVoicesWhoseOutputIsNotFinite) {
    const testing::BestLaneBuildAfter restore;
    float saturation[kZormSaturationSize];
    buildZormSaturation(saturation);
    const ZormLadderSetup setup = ladderSetup(saturation);
    const auto poisoned = [](int block, int k) { return block == 1 && (k % 4 == 1 || k % 7 == 3); };
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        SCOPED_TRACE(testing::laneBuildName(build));
        useLaneBuild(build);
        for (const LadderKernel kernel : {runZormLadder, runZormLadderOneByOne})
            for (const int voices : {1, 2, 12, 32}) {
                ZormLadderState state;
                VoiceBlocks b(voices);
                // One queue for every block, so that a mark left from the block before shows.
                std::vector<ZormLadderVoice> queue(voices);
                for (int k = 0; k < voices; ++k) queue[k] = ladderVoice(b, k, slotOf(k), steadyCv(k));
                for (int block = 0; block < 3; ++block) {
                    fillBlock(b, voices, block);
                    for (int k = 0; k < voices; ++k)
                        if (poisoned(block, k))
                            b.in[k * kBlockSize + (5 * k) % kBlockSize] =
                                k % 2 ? std::numeric_limits<float>::quiet_NaN()
                                      : std::numeric_limits<float>::infinity();
                    kernel(state, queue.data(), voices, kBlockSize, setup);
                    for (int k = 0; k < voices; ++k) {
                        EXPECT_EQ(queue[k].nonFinite, poisoned(block, k))
                            << "voice " << k << " of " << voices << " in block " << block;
                        const bool finite = std::all_of(&b.out[k * kBlockSize], &b.out[(k + 1) * kBlockSize],
                                                        [](float y) { return std::isfinite(y); });
                        EXPECT_EQ(finite, !queue[k].nonFinite) << "voice " << k << " in block " << block;
                        if (queue[k].nonFinite) state.clearVoice(slotOf(k));
                    }
                }
            }
    }
}

}  // namespace
}  // namespace ostinar
