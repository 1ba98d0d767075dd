// The trigger delay inside the render: the keyboard gate (and the follow trigger of note 64) feed
// its inputs, and its gates are read block by block at 44.1 and 96 kHz. A delay of t ms opens the
// output in the block that starts t ms after the source opened (within half a block).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/render_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kOutKeyboardGate = 77, kOutFollowTrigger1 = 79;
constexpr int32_t kOutDelayed1 = 86, kOutDelayed2 = 87;
constexpr int32_t kInDelay1 = 144, kInDelay2 = 145;
constexpr int32_t kInAux1Trigger = 138, kInAux2Trigger = 139;

struct Case {
    const char* name;
    int32_t mode;
    int32_t note;   // 64 also opens the follow trigger feeding input 2
    double heldMs;  // how long the key stays down
    bool opens1, opens2;
    bool seriesOnset;  // output 2 opens delay 2 after output 1 rather than after the key
};

struct Onsets {
    std::optional<int32_t> open1, open2;  // first block with the gate on, counted from the key
    int32_t close1 = -1, close2 = -1;     // first block after the key with the gate off again
    bool ownAnyGate2 = true;              // output 2's any-voice flag followed its own gates
};

int32_t keyVoice(EngineFixture& rig) {
    for (int32_t v = 0; v < kVoiceSlots; ++v)
        if (rig->isVoiceGateOn(v)) return v;
    return -1;
}

Onsets play(float rate, const Case& c, int32_t heldBlocks, float time1Ms, float time2Ms) {
    EngineFixture rig(rate);
    rig.connect(kOutKeyboardGate, kInDelay1);
    rig.connect(kOutFollowTrigger1, kInDelay2);
    rig.connect(kOutDelayed1, kInAux1Trigger);
    rig.connect(kOutDelayed2, kInAux2Trigger);
    ModuleMessage& m = rig.message();
    m.trigDelayTime1 = time1Ms;
    m.trigDelayTime2 = time2Ms;
    m.trigDelayMode = c.mode;
    rig->dispatchWhileStopped(m, ModuleCode::TriggerDelay);
    rig.renderBlocks(4);

    note(rig, c.note, true);
    const int32_t v = keyVoice(rig);
    Onsets o;
    const TriggerDelayModule& td = rig->triggerDelay;
    for (int32_t b = 0; b < heldBlocks + 4; ++b) {
        if (b == heldBlocks) note(rig, c.note, false);
        rig.renderBlocks(1);
        const int32_t g1 = td.port(1, v).gateRecord()->gate, g2 = td.port(2, v).gateRecord()->gate;
        if (g1 && !o.open1) o.open1 = b;
        if (g2 && !o.open2) o.open2 = b;
        if (b >= heldBlocks && !g1 && o.close1 < 0) o.close1 = b;
        if (b >= heldBlocks && !g2 && o.close2 < 0) o.close2 = b;
        if (td.port(2, 0).gateRecord()->anyGate != g2) o.ownAnyGate2 = false;
    }
    return o;
}

TEST(TriggerDelay, ModesOpenTheirOutputsAfterTheirDelaysAndCloseWithTheSource) {
    const float time1Ms = 200.0f, time2Ms = 70.0f;
    const Case cases[] = {
        {"separate, input 2 open", kTriggerDelaySeparate, 64, 600, true, true, false},
        {"separate, input 2 closed", kTriggerDelaySeparate, 60, 600, true, false, false},
        {"parallel", kTriggerDelayParallel, 60, 600, true, true, false},
        {"series", kTriggerDelaySeries, 60, 600, true, true, true},
        {"series, key shorter than delay 1", kTriggerDelaySeries, 60, 100, false, false, true},
        {"parallel, key between the delays", kTriggerDelayParallel, 60, 100, false, true, false},
    };
    for (const float rate : {44100.0f, 96000.0f}) {
        const double blockMs = 1000.0 * kBlockSize / rate;
        // The block holding the moment t ms after the key, to the nearest block.
        const auto expectedBlock = [&](double ms) { return static_cast<int32_t>(std::lround(ms / blockMs)); };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << rate << " Hz");
            const int32_t heldBlocks = expectedBlock(c.heldMs);
            const Onsets o = play(rate, c, heldBlocks, time1Ms, time2Ms);
            EXPECT_EQ(o.open1.has_value(), c.opens1);
            EXPECT_EQ(o.open2.has_value(), c.opens2);
            if (o.open1) {
                EXPECT_EQ(*o.open1, expectedBlock(time1Ms));
                EXPECT_EQ(o.close1, heldBlocks);
            }
            if (o.open2) {
                EXPECT_EQ(*o.open2, c.seriesOnset ? expectedBlock(time1Ms) + expectedBlock(time2Ms)
                                                  : expectedBlock(time2Ms));
                EXPECT_EQ(o.close2, heldBlocks);
            }
            EXPECT_TRUE(o.ownAnyGate2);
        }
    }
}

TEST(TriggerDelay, MillisecondsBecomeBlocksAtTheRateInForce) {
    EngineFixture rig(44100.0f);
    ModuleMessage& m = rig.message();
    m.trigDelayTime1 = 0.0f;
    m.trigDelayTime2 = 500.0f;
    m.trigDelayMode = kTriggerDelayParallel;
    rig->dispatchWhileStopped(m, ModuleCode::TriggerDelay);
    EXPECT_EQ(rig->triggerDelay.delayBlocks(1), 0);
    // 500 ms in blocks of 44 samples, at either rate.
    EXPECT_EQ(rig->triggerDelay.delayBlocks(2), std::lround(0.5 * 44100.0 / kBlockSize));
    m.sampleRate = 96000.0f;
    rig->dispatchWhileStopped(m, ModuleCode::SampleRate);
    EXPECT_EQ(rig->triggerDelay.delayBlocks(2), std::lround(0.5 * 96000.0 / kBlockSize));
}

}  // namespace
}  // namespace ostinar::test
