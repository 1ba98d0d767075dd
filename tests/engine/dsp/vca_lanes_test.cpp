// The VCA with its voices side by side against the same VCA running them one after the other, over
// a table of patches and voice counts (counts that leave a group of lanes part-filled included), in
// every build of the lanes. Each lane does the voice's arithmetic in its order, so every
// output buffer, tracker and AM gain is equal to the last bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/vca_core.h"
#include "tests/engine/dsp/lane_builds.h"

namespace ostinar {
namespace {

// At least 40 blocks and 40 ms, so the smoothed level opens even with one-sample blocks.
int blocksFor(int blockSize) { return std::max(40, 1764 / blockSize); }
constexpr float kOdd[] = {NAN, INFINITY, -INFINITY, 3.0e6f, -2.0e7f};

// What one patch feeds a voice in a block. Every hook may leave its input unplugged.
struct Patch {
    std::string name;
    int blockSize;
    float amAmount;
    bool saturation;
    bool controlRateAm;
    bool audioAm;
    bool hostile;  // NaN, infinities and values beyond the clamp among the samples
    // Voices that rest (not sounding), lose their audio or their envelope in some blocks.
    bool churn;
};

// The inputs of every voice slot for one block, voice after voice.
struct Feed {
    int n;
    std::vector<float> audio, env, am;
    explicit Feed(int blockSize)
        : n(blockSize),
          audio(kVoiceSlots * blockSize),
          env(kVoiceSlots * blockSize),
          am(kVoiceSlots * blockSize) {}
};

// A saw with a DC offset per voice (so the tracker has work), an envelope that opens, holds and
// closes to exact zeros (so the closing flush comes up), and an AM wave; voices differ in pitch.
void fill(Feed& f, const Patch& p, int voices, int block) {
    for (int v = 0; v < voices; ++v)
        for (int i = 0; i < f.n; ++i) {
            const int at = v * f.n + i;
            const double t = double(block * f.n + i);
            f.audio[at] = float(0.9 * (std::fmod(t * (0.004 + 0.0013 * v), 1.0) - 0.5) + 0.2 + 0.01 * v);
            const int cycle = (block + v) % 12;
            f.env[at] = cycle < 8 ? float(std::min(1.0, (cycle * f.n + i) / 90.0)) : 0.0f;
            f.am[at] = float((0.8 + 0.1 * v) * std::sin(t * (0.01 + 0.002 * v)));
            if (p.hostile) {
                if ((i * 7 + v + block) % 23 == 0) f.audio[at] = kOdd[(i + v) % 5];
                if ((i * 5 + v + block) % 41 == 0) f.env[at] = kOdd[(i + 2 * v) % 5];
                if ((i * 3 + v + block) % 37 == 0) f.am[at] = kOdd[(i + 3 * v) % 5];
            }
        }
}

struct Outcome {
    std::vector<float> buffers, trackers, gains;
};

Outcome render(const Patch& p, int voices, VcaLaneKernel kernel) {
    auto vca = std::make_unique<VcaCore>();
    VcaSettingsCells s;
    s.voiceCount = voices;
    s.blockSize = p.blockSize;
    s.history = kHistoryLength;
    EXPECT_EQ(vca->init(s, 44100), 0);
    const auto send = [&](int32_t code) { vca->handleMessage(s, code); };
    s.levelDb = -3.0f;
    send(kVcaCodeLevel);
    s.amAmount = p.amAmount;
    send(kVcaCodeAmAmount);
    s.saturation = p.saturation;
    send(kVcaCodeSaturation);
    for (int v = 0; v < voices; ++v) {
        s.voice = v;
        s.voiceState = kVoiceSounding;
        send(kVcaCodeVoiceState);
    }

    Feed f(p.blockSize);
    Outcome r;
    for (int block = 0; block < blocksFor(p.blockSize); ++block) {
        fill(f, p, voices, block);
        VcaInputs in{};
        for (int v = 0; v < voices; ++v) {
            const bool unplugged = p.churn && (block + 2 * v) % 9 == 4;
            const bool noEnvelope = p.churn && (block + v) % 11 == 6;
            in[v].audio = unplugged ? nullptr : &f.audio[v * f.n];
            in[v].envelope = noEnvelope ? nullptr : &f.env[v * f.n];
            in[v].am = p.audioAm || p.controlRateAm ? &f.am[v * f.n] : nullptr;
            in[v].amControlRate = p.controlRateAm;
        }
        if (p.churn) {
            for (int v = 0; v < voices; ++v) {
                s.voice = v;
                s.voiceState = (block + v) % 7 == 3 ? kVoiceFree : kVoiceSounding;
                send(kVcaCodeVoiceState);
            }
            send(block % 13 == 5 ? kVcaCodeAllVoicesOn : kVcaCodeAllVoicesOff);
        }
        vca->process(in, kernel);
        for (int v = 0; v < voices; ++v) {
            const float* b = vca->outputBuffer(v);
            r.buffers.insert(r.buffers.end(), b, b + vca->bufferLength());
            r.trackers.push_back(vca->dcState(v));
            r.gains.push_back(vca->amGain(v));
        }
    }
    return r;
}

struct LaneCase {
    Patch patch;
    int voices;
};

void PrintTo(const LaneCase& c, std::ostream* out) { *out << c.patch.name << "/" << c.voices; }

std::vector<LaneCase> laneCases() {
    const Patch patches[] = {
        // name, block, amount, saturation, control-rate AM, audio-rate AM, hostile, churn
        {"Plain", 44, 0.0f, false, false, false, false, false},
        {"AudioAmHostile", 44, 0.7f, false, false, true, true, false},
        {"ControlAmSaturated", 37, -1.3f, true, true, false, false, false},
        {"ChurnOddBlocks", 7, 0.4f, false, false, true, true, true},
        {"LongestBlockSaturated", 64, 2.5f, true, false, true, false, true},
        {"OneSampleBlocks", 1, 0.0f, false, false, false, true, true},
    };
    std::vector<LaneCase> cases;
    for (const Patch& p : patches)
        for (int voices : {1, 3, 8, 32}) cases.push_back({p, voices});
    return cases;
}

class VcaLanes : public ::testing::TestWithParam<LaneCase> {
protected:
    void TearDown() override { useLaneBuild(bestLaneBuild()); }
};

TEST_P(VcaLanes, SameBuffersTrackersAndGainsAsVoiceAfterVoiceInEveryBuild) {
    const LaneCase& c = GetParam();
    const Outcome alone = render(c.patch, c.voices, runVcaOneByOne);
    float peak = 0.0f;
    int zeros = 0;
    for (float y : alone.buffers) {
        ASSERT_TRUE(std::isfinite(y));
        peak = std::max(peak, std::fabs(y));
        zeros += y == 0.0f;
    }
    EXPECT_GT(peak, 0.01f) << "the VCA is silent";
    EXPECT_GT(zeros, 0) << "no voice ever closed";
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        useLaneBuild(build);
        const Outcome lanes = render(c.patch, c.voices, runVcaLanes);
        ASSERT_EQ(lanes.buffers.size(), alone.buffers.size());
        for (std::size_t i = 0; i < alone.buffers.size(); ++i)
            ASSERT_EQ(lanes.buffers[i], alone.buffers[i])
                << testing::laneBuildName(build) << " build, value " << i;
        EXPECT_EQ(lanes.trackers, alone.trackers) << testing::laneBuildName(build);
        EXPECT_EQ(lanes.gains, alone.gains) << testing::laneBuildName(build);
    }
}

INSTANTIATE_TEST_SUITE_P(Patches, VcaLanes, ::testing::ValuesIn(laneCases()), [](const auto& info) {
    return info.param.patch.name + "_" + std::to_string(info.param.voices);
});

}  // namespace
}  // namespace ostinar
