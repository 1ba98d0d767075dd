// The lane and block kernels against the same work written one voice or one value at a time, each
// in every build of the lanes.
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/dsp/halfband_fir.h"
#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/noise_lanes.h"
#include "engine/dsp/non_finite.h"
#include "engine/dsp/oscillator_fm_rows.h"
#include "engine/dsp/quadrature_split.h"
#include "engine/dsp/range_table.h"
#include "engine/dsp/saturator.h"
#include "engine/dsp/sample_hold_lanes.h"
#include "engine/dsp/voice_lanes.h"
#include "tests/engine/dsp/lane_builds.h"

namespace ostinar {
namespace {

// Runs a test once in every build of the lanes (a build the processor lacks runs its best instead).
class EachBuild : public ::testing::TestWithParam<LaneBuild> {
protected:
    void SetUp() override { useLaneBuild(GetParam()); }
    void TearDown() override { useLaneBuild(bestLaneBuild()); }
};
class VoiceLanes : public EachBuild {};
class BlockKernels : public EachBuild {};

// The build's name with only its letters and digits, as test names take them.
std::string buildName(const ::testing::TestParamInfo<LaneBuild>& info) {
    std::string name;
    for (const char c : std::string(testing::laneBuildName(info.param)))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}
INSTANTIATE_TEST_SUITE_P(Builds, VoiceLanes, ::testing::ValuesIn(kLaneBuilds), buildName);
INSTANTIATE_TEST_SUITE_P(Builds, BlockKernels, ::testing::ValuesIn(kLaneBuilds), buildName);

void expectClose(float actual, float expected, const char* what, int lane, int sample) {
    const float tolerance = 1e-6f * std::fmax(1.0f, std::fabs(expected));
    EXPECT_NEAR(actual, expected, tolerance) << what << " lane " << lane << " sample " << sample;
}

// One voice's sample-and-hold over n samples, as the module's per-sample rule states it.
struct ScalarHold {
    float held, current, phase, period;
    bool clocked;
    float step(float input, float c) {
        if (clocked) {
            const float counted = phase + 1.0f;
            if (counted >= period) {
                const float wrapped = counted - period;
                phase = wrapped >= period ? 0.0f : wrapped;
                held = input;
            } else {
                phase = counted;
            }
        }
        current -= (current - held) * c;
        return current;
    }
};

float inputAt(int lane, int sample) { return std::sin(0.37f * float(lane) + 0.91f * float(sample)); }

TEST_P(VoiceLanes, SampleHoldLanesFollowTheOneVoiceRule) {
    // Periods from under one sample to longer than the chunk; every other lane clocked, and a run
    // with no lane clocked (no inputs given).
    for (const bool anyClocked : {true, false}) {
        alignas(64) SampleHoldLanes lanes;
        std::vector<ScalarHold> reference(kVoiceLanes);
        for (int l = 0; l < kVoiceLanes; ++l) {
            const float periods[] = {0.4f, 1.0f, 2.5f, 3.0f, 7.25f, 40.0f};
            ScalarHold& r = reference[size_t(l)];
            r = {0.1f * float(l % 5) - 0.2f, -0.3f + 0.05f * float(l), float(l % 4), periods[l % 6],
                 anyClocked && l % 2 == 0};
            lanes.held[l] = r.held;
            lanes.current[l] = r.current;
            lanes.phase[l] = r.phase;
            lanes.period[l] = r.period;
            lanes.clocked[l] = r.clocked ? 1 : 0;
        }
        const float c = 0.125f;
        int start = 0;
        for (const int n : {kLaneChunk, 5, kLaneChunk}) {
            alignas(64) LaneBlock taken, out;
            for (int i = 0; i < n; ++i)
                for (int l = 0; l < kVoiceLanes; ++l) taken[i][l] = inputAt(l, start + i);
            runSampleHoldLanes(lanes, c, anyClocked ? &taken : nullptr, out, n);
            for (int l = 0; l < kVoiceLanes; ++l)
                for (int i = 0; i < n; ++i)
                    expectClose(out[i][l], reference[size_t(l)].step(inputAt(l, start + i), c), "output", l,
                                start + i);
            start += n;
        }
        for (int l = 0; l < kVoiceLanes; ++l) {
            const ScalarHold& r = reference[size_t(l)];
            expectClose(lanes.held[l], r.held, "held", l, start);
            expectClose(lanes.current[l], r.current, "current", l, start);
            if (r.clocked) expectClose(lanes.phase[l], r.phase, "phase", l, start);
        }
    }
}

// Each marked lane gives what the one-voice split gives for the same input; an unmarked lane keeps
// its state untouched while its neighbours run (a whole group unmarked, groups partly marked).
TEST_P(VoiceLanes, QuadratureSplitLanesMatchTheOneVoiceSplit) {
    auto runs = [](int lane, int chunk) { return chunk == 1 ? lane % 3 != 0 && lane / 4 != 2 : lane != 5; };
    auto input = [](int lane, int sample) {
        // A loud tone per lane, and one lane far beyond full scale.
        const float scale = lane == 9 ? 1.0e5f : 1.0f;
        return scale * std::sin(0.05f * float(lane + 1) * float(sample)) + (sample == 0 ? 0.5f : 0.0f);
    };
    static QuadratureSplitLanes lanes;
    lanes = QuadratureSplitLanes{};
    std::vector<QuadratureSplit> voices(kVoiceLanes);
    std::vector<int> sample(kVoiceLanes, 0);
    int chunk = 0;
    for (const int n : {kLaneChunk, kLaneChunk, 12, kLaneChunk}) {
        bool run[kVoiceLanes];
        alignas(64) LaneBlock in, iOut, qOut;
        for (int l = 0; l < kVoiceLanes; ++l) {
            run[l] = runs(l, chunk);
            for (int i = 0; i < n; ++i) in[i][l] = input(l, sample[size_t(l)] + i);
        }
        QuadratureSplitLanes before = lanes;
        lanes.run(run, in, iOut, qOut, n);
        for (int l = 0; l < kVoiceLanes; ++l) {
            if (!run[l]) {
                for (int k = 0; k < QuadratureSplit::kLowPassOrder; ++k) {
                    EXPECT_EQ(lanes.lowPassIn[k][l], before.lowPassIn[k][l]) << "lane " << l;
                    EXPECT_EQ(lanes.lowPassOut[k][l], before.lowPassOut[k][l]) << "lane " << l;
                }
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < QuadratureSplit::kStages; ++k) {
                        EXPECT_EQ(lanes.chainIn[c][k][l], before.chainIn[c][k][l]) << "lane " << l;
                        EXPECT_EQ(lanes.chainOut[c][k][l], before.chainOut[c][k][l]) << "lane " << l;
                    }
                continue;
            }
            QuadratureSplit& voice = voices[size_t(l)];
            for (int i = 0; i < n; ++i) {
                float iExpected, qExpected;
                voice.split(voice.lowPass(in[i][l]), iExpected, qExpected);
                expectClose(iOut[i][l], iExpected, "I", l, sample[size_t(l)] + i);
                expectClose(qOut[i][l], qExpected, "Q", l, sample[size_t(l)] + i);
            }
            sample[size_t(l)] += n;
        }
        ++chunk;
    }
}

// Lane l of a chunk lands at voice l's buffer from `start`, and comes back from there; a null
// buffer is left alone on the way out and reads as silence on the way in. Chunk lengths cover the
// eight-by-eight, four-by-four and one-by-one paths.
TEST_P(VoiceLanes, ScatterAndGatherMoveLanesToVoicesAndBack) {
    constexpr int32_t kStart = 7, kLength = kStart + kLaneChunk + 3;
    for (const int n : {kLaneChunk, 12, 8, 5, 3, 1}) {
        alignas(64) LaneBlock block, back;
        for (int i = 0; i < kLaneChunk; ++i)
            for (int l = 0; l < kVoiceLanes; ++l) block[i][l] = float(1000 * i + l);
        std::vector<std::vector<float>> buffers(kVoiceLanes, std::vector<float>(kLength, -1.0f));
        float* to[kVoiceLanes] = {};
        const float* from[kVoiceLanes] = {};
        for (int l = 0; l < kVoiceLanes; ++l)
            if (l % 5 != 2) to[l] = buffers[size_t(l)].data(), from[l] = to[l];
        scatterLanes(block, to, kStart, n);
        gatherLanes(from, kStart, n, back);
        for (int l = 0; l < kVoiceLanes; ++l) {
            const std::vector<float>& b = buffers[size_t(l)];
            for (int32_t j = 0; j < kLength; ++j) {
                const bool written = to[l] && j >= kStart && j < kStart + n;
                EXPECT_EQ(b[size_t(j)], written ? block[j - kStart][l] : -1.0f) << "n " << n << " lane " << l;
            }
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(back[i][l], to[l] ? block[i][l] : 0.0f)
                    << "n " << n << " lane " << l << " sample " << i;
        }
    }
}

// Values inside, at and beyond both ends, infinities and NaN, in runs long enough for the grouped
// path and with a tail after it.
std::vector<float> edgeValues(float lo, float hi) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> x = {
        lo,   hi,   std::nextafter(lo, hi), std::nextafter(hi, lo), lo - 1.0f, hi + 1.0f, inf, -inf, nan,
        0.0f, -0.0f};
    for (int k = 0; k < 40; ++k) x.push_back(lo + (hi - lo) * (float(k) / 37.0f));
    return x;
}

TEST_P(BlockKernels, TableReadsMatchOneAtATime) {
    std::vector<float> data(64);
    for (size_t i = 0; i < data.size(); ++i) data[i] = std::exp(0.1f * float(i));
    const ScaledRangeLookup lookup(RangeTable{64, data.data(), -3.0f, 3.0f});
    const std::vector<float> x = edgeValues(-3.0f, 3.0f);
    // Every length, so that every tail after the groups of eight is met.
    for (int n = 1; n <= int(x.size()); ++n) {
        std::vector<float> y(size_t(n), -1.0f);
        lookup.readBlock(x.data(), y.data(), n);
        for (int k = 0; k < n; ++k) EXPECT_EQ(y[size_t(k)], lookup(x[size_t(k)])) << "x " << x[size_t(k)];
    }
}

// The oscillator lanes' frequency rows against the arithmetic of one sample of one voice: lanes
// at audio rate read every edge value through the 16^x table (each lane from its own offset), the
// others hold their block frequency.
TEST_P(BlockKernels, FrequencyRowsMatchOneSampleOfOneLaneAtATime) {
    std::vector<float> data(8192);
    for (size_t i = 0; i < data.size(); ++i) data[i] = std::pow(16.0f, -3.0f + 6.0f * float(i) / 8192.0f);
    const ScaledRangeLookup exp16(RangeTable{int32_t(data.size()), data.data(), -3.0f, 3.0f});
    const std::vector<float> values = edgeValues(-3.0f, 3.0f);
    constexpr int kAudioLanes = 6;
    std::vector<std::vector<float>> expFm(kAudioLanes), linFm(kAudioLanes);
    FmRowsLane lanes[kFmRowsLanes];
    for (int l = 0; l < kFmRowsLanes; ++l) {
        lanes[l].baseFrequency = 55.0f * float(l + 1);
        lanes[l].blockFrequency = 110.0f + float(l);
        if (l >= kAudioLanes) continue;
        // Buffers exactly one block long: nothing past the block may be read.
        for (int n = 0; n < kBlockSize; ++n) {
            expFm[l].push_back(values[size_t(7 * l + n) % values.size()]);
            linFm[l].push_back(0.01f * float(n - 20 * l) + (l == 3 && n == 9 ? 2.5e30f : 0.0f));
        }
        lanes[l].expFm = expFm[l].data();
        lanes[l].linFm = linFm[l].data();
    }
    std::vector<float> rows(size_t(kBlockSize) * kFmRowsLanes, -1.0f);
    fillFrequencyRows(exp16, lanes, reinterpret_cast<float(*)[kFmRowsLanes]>(rows.data()));
    for (int n = 0; n < kBlockSize; ++n)
        for (int l = 0; l < kFmRowsLanes; ++l) {
            const float expected = l < kAudioLanes ? exp16(expFm[l][size_t(n)]) * lanes[l].baseFrequency +
                                                         linFm[l][size_t(n)] * kLinearFmHzPerUnit
                                                   : lanes[l].blockFrequency;
            const float got = rows[size_t(n * kFmRowsLanes + l)];
            EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(expected))
                << "sample " << n << " lane " << l << ": " << got << " against " << expected;
        }
}

TEST_P(BlockKernels, ClampedBlocksMatchOneAtATime) {
    const std::vector<float> x = edgeValues(-2.0f, 2.0f);
    // Every length, so that every tail after the groups of eight and of four is met.
    for (int n = 1; n <= int(x.size()); ++n) {
        std::vector<float> y(size_t(n), -1.0f);
        clampFiniteBlock(x.data(), 2.0f, y.data(), n);
        for (size_t k = 0; k < size_t(n); ++k) {
            EXPECT_EQ(y[k], clampFinite(x[k], 2.0f)) << "x " << x[k] << " length " << n;
            EXPECT_TRUE(std::isfinite(y[k]));
        }
    }
}

// The clamped and scaled block, alone and added into a sum, against one sample at a time to the
// bit, at every length; the sum's samples past the block stay as they were.
TEST_P(BlockKernels, ScaledClampedBlocksMatchOneAtATime) {
    const std::vector<float> x = edgeValues(-2.0f, 2.0f);
    for (const bool summed : {false, true})
        for (int n = 1; n <= int(x.size()); ++n) {
            std::vector<float> y(x.size(), -1.0f), sum(x.size()), expectedSum(x.size());
            for (size_t k = 0; k < sum.size(); ++k) sum[k] = expectedSum[k] = 0.25f * float(k) - 3.0f;
            const float scale = -0.3f;
            scaleClampedBlock(x.data(), 2.0f, scale, y.data(), summed ? sum.data() : nullptr, n);
            for (size_t k = 0; k < x.size(); ++k) {
                const bool inside = k < size_t(n);
                const float expected = inside ? scale * clampFinite(x[k], 2.0f) : -1.0f;
                if (summed && inside) expectedSum[k] += expected;
                EXPECT_EQ(std::bit_cast<uint32_t>(y[k]), std::bit_cast<uint32_t>(expected))
                    << "x " << x[k] << " length " << n;
                EXPECT_EQ(std::bit_cast<uint32_t>(sum[k]), std::bit_cast<uint32_t>(expectedSum[k]))
                    << "sum at " << k << " length " << n << (summed ? " summed" : "");
            }
        }
}

// A run of voices, each with its own scale and its sum or none, against the voices' blocks one
// call each, to the bit, at several lengths; nothing past a block is written.
TEST_P(BlockKernels, ScaledClampedRunsMatchTheirVoicesOneByOne) {
    const std::vector<float> values = edgeValues(-2.0f, 2.0f);
    constexpr int kVoices = 5, kLongest = 64;
    for (const int n : {44, 1, 4, 7, 12, 64}) {
        std::vector<float> x(kVoices * kLongest), y(kVoices * kLongest, -1.0f), sum(kVoices * kLongest);
        for (size_t k = 0; k < x.size(); ++k) {
            x[k] = values[(k * 7) % values.size()];
            sum[k] = 0.125f * float(k % 29) - 1.5f;
        }
        std::vector<float> expectedY = y, expectedSum = sum;
        ScaledClampRun run;
        for (int v = 0; v < kVoices; ++v) {
            const size_t at = size_t(v * kLongest);
            const float scale = 0.7f - 0.45f * float(v);
            const bool summed = v % 2 == 1;
            run.add(&x[at], &y[at], summed ? &sum[at] : nullptr, scale);
            scaleClampedBlock(&x[at], 2.0f, scale, &expectedY[at], summed ? &expectedSum[at] : nullptr, n);
        }
        scaleClampedBlocks(run, 2.0f, n);
        for (size_t k = 0; k < x.size(); ++k) {
            EXPECT_EQ(std::bit_cast<uint32_t>(y[k]), std::bit_cast<uint32_t>(expectedY[k]))
                << "voice " << k / kLongest << " sample " << k % kLongest << " length " << n;
            EXPECT_EQ(std::bit_cast<uint32_t>(sum[k]), std::bit_cast<uint32_t>(expectedSum[k]))
                << "voice " << k / kLongest << " sample " << k % kLongest << " length " << n;
        }
    }
}

// The half-band filter's block forms against its sample-by-sample forms: the same outputs to the
// bit and the same lines after them, over blocks shorter and longer than one piece and across the
// lines' wrap.
TEST_P(BlockKernels, HalfBandBlocksMatchOneSampleAtATime) {
    std::vector<float> upLine(HalfBandFir::kLineLength), downLine(HalfBandFir::kLineLength);
    std::vector<float> upExpected = upLine, downExpected = downLine;
    HalfBandFir::Line up, down, upAlone, downAlone;
    int sample = 0;
    for (const int n : {1, 7, 44, 150, 64, 3}) {
        std::vector<float> x(static_cast<size_t>(n)), u(2 * static_cast<size_t>(n)),
            z(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i, ++sample) x[size_t(i)] = std::sin(0.37f * float(sample)) * 3.0f;
        HalfBandFir::interpolateBlock(upLine.data(), up, x.data(), n, u.data());
        HalfBandFir::decimateBlock(downLine.data(), down, u.data(), n, z.data());
        for (int i = 0; i < n; ++i) {
            float u0, u1;
            HalfBandFir::interpolate(upExpected.data(), upAlone, x[size_t(i)], u0, u1);
            const float z0 = HalfBandFir::decimate(downExpected.data(), downAlone, u0, u1);
            EXPECT_EQ(std::bit_cast<uint32_t>(u[2 * size_t(i)]), std::bit_cast<uint32_t>(u0))
                << sample - n + i;
            EXPECT_EQ(std::bit_cast<uint32_t>(u[2 * size_t(i) + 1]), std::bit_cast<uint32_t>(u1))
                << sample - n + i;
            EXPECT_EQ(std::bit_cast<uint32_t>(z[size_t(i)]), std::bit_cast<uint32_t>(z0)) << sample - n + i;
        }
        EXPECT_EQ(upLine, upExpected) << "after " << sample;
        EXPECT_EQ(downLine, downExpected) << "after " << sample;
        EXPECT_EQ(up.main, upAlone.main);
        EXPECT_EQ(down.main, downAlone.main);
    }
}

// The saturator's block against the same chain one sample at a time: upsample, shape both
// sub-samples, decimate; a loud tone drives the shaper through its whole table and past its ends.
TEST_P(BlockKernels, SaturatedBlocksMatchOneSampleAtATime) {
    OversampledSaturator saturator;
    ASSERT_EQ(saturator.init(44100), 0);
    std::vector<float> up(HalfBandFir::kLineLength), down(HalfBandFir::kLineLength);
    HalfBandFir::Line upPos, downPos;
    int sample = 0;
    for (const int n : {44, 44, 7, 64, 100}) {
        std::vector<float> block(static_cast<size_t>(n)), expected(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i, ++sample) {
            block[size_t(i)] =
                14.0f * std::sin(0.031f * float(sample)) + (sample == 50 ? std::nanf("") : 0.0f);
            float u0, u1;
            HalfBandFir::interpolate(up.data(), upPos, clampFinite(block[size_t(i)], 1.0e6f), u0, u1);
            expected[size_t(i)] = HalfBandFir::decimate(down.data(), downPos, OversampledSaturator::shape(u0),
                                                        OversampledSaturator::shape(u1));
        }
        saturator.process(block.data(), n, 3);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(block[size_t(i)]), std::bit_cast<uint32_t>(expected[size_t(i)]))
                << "sample " << sample - n + i;
    }
}

// One infinity or NaN anywhere in a block (in the vector steps or the tail) is found, and no finite
// value, however large or small, is taken for one.
TEST_P(BlockKernels, NonFiniteScanFindsOneBadValueAtEveryPositionAndNoFiniteOne) {
    using limits = std::numeric_limits<float>;
    const float finite[] = {0.0f,          -0.0f, limits::max(), -limits::max(), limits::denorm_min(),
                            limits::min(), 1.0f};
    const float bad[] = {limits::infinity(), -limits::infinity(), limits::quiet_NaN(), -limits::quiet_NaN()};
    for (int n : {1, 7, 8, 9, 44, 45}) {
        std::vector<float> block(n);
        for (int i = 0; i < n; ++i) block[i] = finite[i % std::size(finite)];
        EXPECT_FALSE(anyNonFinite(block.data(), n)) << n;
        for (int at = 0; at < n; ++at)
            for (float b : bad) {
                const float kept = block[at];
                block[at] = b;
                EXPECT_TRUE(anyNonFinite(block.data(), n)) << n << " " << at << " " << b;
                block[at] = kept;
            }
    }
    EXPECT_FALSE(anyNonFinite(nullptr, 0));
}

TEST_P(VoiceLanes, FilledBlocksKeepTheirHistoryAndSkipNullBuffers) {
    constexpr int kHistory = 9, kBlock = 44;
    for (const int n : {kBlock, 13, 3}) {
        std::vector<std::vector<float>> buffers(kVoiceLanes, std::vector<float>(kHistory + kBlock));
        float values[kVoiceLanes];
        float* blocks[kVoiceLanes] = {};
        for (int l = 0; l < kVoiceLanes; ++l) {
            std::vector<float>& b = buffers[size_t(l)];
            for (size_t i = 0; i < b.size(); ++i) b[i] = float(l * 100) + float(i);
            values[l] = -0.5f + 0.01f * float(l);
            if (l % 3 != 1) blocks[l] = b.data() + kHistory;
        }
        const std::vector<std::vector<float>> before = buffers;
        fillLaneBlocks(values, blocks, kHistory, n);
        for (int l = 0; l < kVoiceLanes; ++l) {
            const std::vector<float>& b = buffers[size_t(l)];
            const std::vector<float>& was = before[size_t(l)];
            if (!blocks[l]) {
                EXPECT_EQ(b, was) << "lane " << l;
                continue;
            }
            for (int i = 0; i < kHistory; ++i) EXPECT_EQ(b[size_t(i)], was[size_t(n + i)]) << "lane " << l;
            for (int i = 0; i < n; ++i) EXPECT_EQ(b[size_t(kHistory + i)], values[l]) << "lane " << l;
            for (int i = kHistory + n; i < kHistory + kBlock; ++i)
                EXPECT_EQ(b[size_t(i)], was[size_t(i)]) << "lane " << l;
        }
    }
}

// The noise kernels have no one-voice twin; every build must give the baseline build's samples
// bit for bit, chunk after chunk, with the state carried between chunks.
TEST(NoiseLanes, EveryBuildGivesTheBaselineSamples) {
    struct Run {
        WhiteLaneState white;
        PinkLaneState pink{};
        LowPassLaneState low{};
        HighPassLaneState high{};
        std::vector<float> samples;
    };
    auto render = [](LaneBuild build) {
        useLaneBuild(build);
        Run r;
        seedWhiteLanes(r.white, 7);
        for (const int n : {kLaneChunk, 5, kLaneChunk, 1}) {
            alignas(64) LaneBlock white, pink, low, high;
            runWhiteLanes(r.white, white, n);
            runPinkLanes(r.pink, white, pink, n);
            runLowPassLanes(r.low, 0.3f, pink, low, n);
            runHighPassLanes(r.high, 0.9f, white, high, n);
            for (const LaneBlock* b : {&white, &pink, &low, &high})
                for (int i = 0; i < n; ++i) r.samples.insert(r.samples.end(), (*b)[i], (*b)[i] + kVoiceLanes);
        }
        useLaneBuild(bestLaneBuild());
        return r.samples;
    };
    const std::vector<float> baseline = render(LaneBuild::Baseline);
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        const std::vector<float> samples = render(build);
        ASSERT_EQ(samples.size(), baseline.size());
        for (size_t k = 0; k < samples.size(); ++k)
            ASSERT_EQ(samples[k], baseline[k]) << testing::laneBuildName(build) << ", value " << k;
    }
}

}  // namespace
}  // namespace ostinar
