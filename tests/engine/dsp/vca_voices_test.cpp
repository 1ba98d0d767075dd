#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "vca_rig.h"

namespace ostinar {
namespace {

using test::VcaRig;

std::vector<float> block(const VcaCore& vca, int v) {
    const float* o = vca.outputBlock(v);
    return std::vector<float>(o, o + VcaRig::kBlock);
}

TEST(VcaVoices, ANonSoundingVoiceKeepsItsLastBlockUnlessAllVoicesRun) {
    VcaRig rig(44100.0f, 2);
    rig.runSine(10, 1000.0, 0.5);
    const std::vector<float> last = block(rig.vca, 1);
    rig.setVoiceState(1, kVoiceFree);
    rig.runSine(5, 3000.0, 0.9);
    EXPECT_EQ(block(rig.vca, 1), last);
    EXPECT_NE(block(rig.vca, 0), last);  // voice 0 moved on

    rig.send(kVcaCodeAllVoicesOn);
    rig.runSine(1, 3000.0, 0.9);
    // Voice 1's DC tracker restarted while it rested, so it differs only by that tiny offset.
    const std::vector<float> a = block(rig.vca, 1), b = block(rig.vca, 0);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-3f) << i;
    EXPECT_NE(a, last);
    rig.send(kVcaCodeAllVoicesOff);
    const std::vector<float> held = block(rig.vca, 1);
    rig.runSine(1, 500.0, 0.9);
    EXPECT_EQ(block(rig.vca, 1), held);
}

TEST(VcaVoices, VoicesAtOrAboveTheCountAreNotProcessed) {
    VcaRig rig(44100.0f, 2);
    rig.setVoiceState(1, kVoiceSounding);
    rig.send(kVcaCodeVoiceCount, [](VcaSettingsCells& c) { c.voiceCount = 1; });
    rig.runSine(5, 1000.0, 0.5);
    for (float v : block(rig.vca, 1)) EXPECT_EQ(v, 0.0f);
}

// The render sets voice states inline, everything else sends the message: both stay inside the
// count alike.
TEST(VcaVoices, VoiceStateMessagesStayInsideTheVoiceCount) {
    struct Case {
        int32_t voice;
        int expectedSlot;
    };
    const Case cases[] = {{2, 2}, {99, 3}, {-5, 0}, {std::numeric_limits<int32_t>::max(), 3}};
    for (const bool inline_ : {false, true}) {
        const auto set = [inline_](VcaRig& rig, int32_t v, int32_t state) {
            if (inline_)
                rig.vca.setVoiceState(v, state);
            else
                rig.setVoiceState(v, state);
        };
        for (const Case& c : cases) {
            VcaRig rig(44100.0f, 4);
            for (int v = 0; v < 4; ++v) set(rig, v, kVoiceFree);
            set(rig, c.voice, kVoiceSounding);
            for (int v = 0; v < kVoiceSlots; ++v) {
                EXPECT_EQ(rig.vca.voiceState(v), v == c.expectedSlot ? kVoiceSounding : kVoiceFree)
                    << inline_ << " " << c.voice << " " << v;
            }
        }
        VcaRig none(44100.0f, 0);
        set(none, 0, kVoiceSounding);  // no voice to address: nothing changes
        EXPECT_EQ(none.vca.voiceState(0), kVoiceFree) << inline_;
    }
}

TEST(VcaVoices, AnUnpatchedAudioInputGivesSilenceNotTheLastBlock) {
    VcaRig rig;
    rig.runSine(10, 1000.0, 0.5);
    ASSERT_GT(VcaRig::peak(block(rig.vca, 0)), 0.1f);
    rig.inputs[0].audio = nullptr;
    rig.runSine(1, 1000.0, 0.5);
    for (float v : block(rig.vca, 0)) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(rig.vca.dcState(0), 0.0f);
}

TEST(VcaVoices, SilencingClearsEveryBufferAndStartsTheDcTrackerAfresh) {
    VcaRig rig(44100.0f, 32);
    rig.setSaturation(true);
    rig.run(10, [](int, long) { return 1.0f; });
    rig.vca.silenceOutputs();
    for (int v = 0; v < kVoiceSlots; ++v) {
        const float* b = rig.vca.outputBuffer(v);
        for (int i = 0; i < rig.vca.bufferLength(); ++i) ASSERT_EQ(b[i], 0.0f) << v << " " << i;
    }
    rig.setSaturation(false);
    // A fresh step: the first output sample is the whole step less one tracker update.
    const std::vector<float> y = rig.run(
        1, [](int, long) { return 1.0f; }, 5);
    EXPECT_NEAR(y[0], std::pow(10.0, -16.0 / 44100.0), 1e-6);
}

TEST(VcaVoices, ClearingOneVoiceLeavesTheOthers) {
    VcaRig rig;
    rig.runSine(10, 1000.0, 0.5);
    const std::vector<float> other = block(rig.vca, 1);
    rig.vca.clearVoice(2);
    rig.vca.clearVoice(-1);  // ignored
    rig.vca.clearVoice(kVoiceSlots);
    for (int i = 0; i < rig.vca.bufferLength(); ++i) EXPECT_EQ(rig.vca.outputBuffer(2)[i], 0.0f);
    EXPECT_EQ(block(rig.vca, 1), other);
}

TEST(VcaVoices, HistoryHoldsTheEndOfThePreviousBlock) {
    VcaRig rig;
    rig.runSine(3, 1000.0, 0.5);
    const std::vector<float> previous = block(rig.vca, 0);
    rig.runSine(1, 1000.0, 0.5);
    const float* buffer = rig.vca.outputBuffer(0);
    for (int i = 0; i < VcaRig::kHistory; ++i) {
        EXPECT_EQ(buffer[i], previous[static_cast<std::size_t>(VcaRig::kBlock - VcaRig::kHistory + i)]);
    }
}

TEST(VcaVoices, TheVcaIsSilentUntilItsLevelArrives) {
    VcaSettingsCells s;
    s.voiceCount = 1;
    s.blockSize = VcaRig::kBlock;
    s.history = VcaRig::kHistory;
    VcaCore vca;
    ASSERT_EQ(vca.init(s, 44100), 0);
    s.voice = 0;
    s.voiceState = kVoiceSounding;
    vca.handleMessage(s, kVcaCodeVoiceState);
    std::array<float, VcaRig::kBlock> in{}, env{};
    in.fill(0.5f);
    env.fill(1.0f);
    VcaInputs inputs{};
    inputs[0].audio = in.data();
    inputs[0].envelope = env.data();
    for (int b = 0; b < 10; ++b) vca.process(inputs);
    for (int i = 0; i < VcaRig::kBlock; ++i) EXPECT_EQ(vca.outputBlock(0)[i], 0.0f);
}

TEST(VcaSaturation, EveryVoiceSlotIsSaturatedAndDelayedAlike) {
    VcaRig rig(44100.0f, 32);
    rig.setSaturation(true);
    const std::vector<float> v0 = rig.runSine(20, 1000.0, 3.0, 0);
    ASSERT_LE(VcaRig::peak(v0), 1.5f);  // atan-shaped, not the input's 3
    for (int v : {1, 2, 17, 31}) EXPECT_EQ(block(rig.vca, v), block(rig.vca, 0)) << v;
}

TEST(VcaSaturation, SwitchingItOnStartsFromCleanLines) {
    VcaRig rig;
    rig.setSaturation(true);
    rig.runSine(5, 1000.0, 3.0);
    rig.setSaturation(false);
    // A closed envelope makes the saturator's input exactly zero from here on.
    for (auto& e : rig.env) e.fill(0.0f);
    rig.run(2, [](int, long) { return 0.0f; });
    rig.setSaturation(true);
    const std::vector<float> y = rig.run(1, [](int, long) { return 0.0f; });
    for (float v : y) EXPECT_EQ(v, 0.0f);
}

TEST(VcaRobustness, HostileInputsNeverLeaveTheVcaAsNonFiniteValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] = {0.0f, 100000.0f, -100000.0f, inf, -inf, nan, 1e38f, -1e-40f};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> wide(-100000.0f, 100000.0f);
    for (bool saturate : {false, true}) {
        VcaRig rig(44100.0f, 32);
        rig.setSaturation(saturate);
        rig.setLevelDb(12.0f);
        for (int v = 0; v < kVoiceSlots; ++v) rig.patchAm(v, v % 2 == 1);
        for (int round = 0; round < 300; ++round) {
            const float amount = round % 3 == 0 ? specials[round % 8] : wide(rng);
            rig.setAmAmount(amount);
            for (int v = 0; v < kVoiceSlots; ++v) {
                for (int i = 0; i < VcaRig::kBlock; ++i) {
                    rig.env[v][i] = (v + i) % 5 == 0 ? specials[(round + i) % 8] : wide(rng);
                    rig.am[v][i] = (v + i) % 3 == 0 ? specials[(round + v) % 8] : wide(rng);
                }
            }
            rig.run(1,
                    [&](int v, long n) { return (v + n) % 4 == 0 ? specials[(n + round) % 8] : wide(rng); });
            for (int v = 0; v < kVoiceSlots; ++v) {
                const float* b = rig.vca.outputBuffer(v);
                for (int i = 0; i < rig.vca.bufferLength(); ++i) {
                    ASSERT_TRUE(std::isfinite(b[i])) << "voice " << v << " round " << round;
                }
            }
        }
        // Back to a plain signal, the VCA recovers: the DC tracker holds no NaN.
        rig.setAmAmount(0.0f);
        for (auto& e : rig.env) e.fill(1.0f);
        for (auto& a : rig.am) a.fill(0.0f);
        rig.setLevelDb(0.0f);
        rig.settleLevel();
        const std::vector<float> y = rig.runSine(20, 1000.0, 0.1);
        EXPECT_NEAR(VcaRig::peak(y, y.size() / 2), saturate ? std::atan(0.1f) : 0.1f, 0.005f);
    }
}

// Counts live allocations and fails the n-th one.
struct CountingAllocator {
    static inline int live = 0;
    static inline int calls = 0;
    static inline int failAt = 0;
    static float* allocate(std::size_t n) {
        if (++calls == failAt) return nullptr;
        ++live;
        float* p = new float[n];
        std::memset(p, 0, n * sizeof(float));
        return p;
    }
    static void release(float*& p) {
        if (p) --live;
        delete[] p;
        p = nullptr;
    }
};

TEST(VcaInit, RefusesBadSizesAndFreesEverythingWhenAnAllocationFails) {
    struct Case {
        int32_t blockSize;
        int32_t history;
        int failAt;
    };
    const Case cases[] = {{44, 9, 1}, {44, 9, 2}, {0, 9, 0}, {VcaCore::kMaxBlockSize + 1, 9, 0}, {44, -1, 0}};
    for (const Case& c : cases) {
        CountingAllocator::live = 0;
        CountingAllocator::calls = 0;
        CountingAllocator::failAt = c.failAt;
        VcaSettingsCells s;
        s.voiceCount = 4;
        s.blockSize = c.blockSize;
        s.history = c.history;
        VcaCore vca;
        EXPECT_EQ(vca.init(s, 44100, {CountingAllocator::allocate, CountingAllocator::release}), 1)
            << c.blockSize << " " << c.history << " " << c.failAt;
        EXPECT_EQ(CountingAllocator::live, 0);
        VcaInputs inputs{};
        vca.process(inputs);  // harmless
        vca.silenceOutputs();
    }
    CountingAllocator::failAt = 0;
    {
        VcaSettingsCells s;
        s.voiceCount = 4;
        s.blockSize = 44;
        s.history = 9;
        VcaCore vca;
        ASSERT_EQ(vca.init(s, 44100, {CountingAllocator::allocate, CountingAllocator::release}), 0);
        EXPECT_GT(CountingAllocator::live, 0);
    }
    EXPECT_EQ(CountingAllocator::live, 0);
}

}  // namespace
}  // namespace ostinar
