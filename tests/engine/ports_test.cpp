// Gate records and the module-side jack bookkeeping every module builds on.
#include <gtest/gtest.h>

#include "engine/modules/module_jacks.h"

namespace ostinar {
namespace {

// Slot 0 also carries the any-voice flags, so the test gates voice 3 to keep the per-voice fields
// apart from them.
TEST(GateRecords, GateOnWhileOnOrReleasedIsARetrigger) {
    GateRecord g[kVoiceSlots];
    gateOn(g, 3);
    EXPECT_EQ(g[3].gate, 1);
    EXPECT_EQ(g[3].retrigger, 0);
    EXPECT_EQ(g[0].anyGate, 1);
    EXPECT_EQ(g[0].anyRetrigger, 0);
    gateOn(g, 3);  // again while on
    EXPECT_EQ(g[3].retrigger, 1);
    EXPECT_EQ(g[0].anyRetrigger, 1);
    gateOff(g, 3, 16);
    EXPECT_EQ(g[3].gate, 0);
    EXPECT_EQ(g[3].retrigger, 0);
    EXPECT_EQ(g[3].released, 1);
    EXPECT_EQ(g[0].anyGate, 0);
    EXPECT_EQ(g[0].anyRetrigger, 0);
    // Voice 3's gate is 0 here, so the retrigger comes from the released mark that gateOff left
    // behind.
    gateOn(g, 3);  // released still set
    EXPECT_EQ(g[3].retrigger, 1);
}

TEST(GateRecords, AnyGateStaysWhileAnotherActiveVoiceIsOn) {
    GateRecord g[kVoiceSlots];
    gateOn(g, 2);
    gateOn(g, 5);
    // Voice 5 is still on and lies below the active count of 16, so releasing voice 2 must leave
    // the shared flag set.
    gateOff(g, 2, 16);
    EXPECT_EQ(g[0].anyGate, 1);
    // A gate beyond the active voices does not hold the any-voice flag.
    GateRecord h[kVoiceSlots];
    gateOn(h, 20);
    gateOn(h, 1);
    gateOff(h, 1, 16);
    EXPECT_EQ(h[0].anyGate, 0);
}

constexpr PortSpec kMixedPorts[3] = {{kPortSignal, 0, 0}, {kPortCyclePosition, 0, 0}, {kPortTrigger, 1, 1}};

TEST(OutputBank, PortsAreSetUpByKindAndAllReadableAsSamples) {
    OutputBank<3> bank;
    // With 9 samples of history and a block of 44, the valid sample indexes run from -9 to 43.
    ASSERT_EQ(bank.allocate(kMixedPorts, 9, 44), 0);
    for (int v = 0; v < kVoiceSlots; ++v) {
        const SignalPort& sig = bank.ports[0][v];
        EXPECT_EQ(sig.data, bank.samples(0, v));
        EXPECT_EQ(sig.historyLength, 9);
        EXPECT_EQ(sig.blockLength, 44);
        const SignalPort& cyc = bank.ports[1][v];
        EXPECT_EQ(cyc.kind, kPortCyclePosition);
        ASSERT_NE(cyc.cyclePositions(), nullptr);
        EXPECT_EQ(cyc.cyclePositions()[0], -300000);  // no position yet
        const SignalPort& trig = bank.ports[2][v];
        EXPECT_EQ(trig.gateRecord(), &bank.gates[2][v]);
        EXPECT_EQ(trig.shared, 1);
        // Ports that carry positions or gates still offer zeroed samples over the whole range, so
        // a reader of samples need not check the kind first.
        for (const SignalPort* p : {&cyc, &trig}) {
            ASSERT_NE(p->data, nullptr);
            EXPECT_EQ(p->data[-9], 0.0f);
            EXPECT_EQ(p->data[43], 0.0f);
        }
    }
    bank.free();
    // Freeing twice must be harmless, and afterwards the ports point at the shared silence rather
    // than at null.
    bank.free();
    EXPECT_EQ(bank.ports[0][0].data, silentSamples());
}

TEST(OutputBank, LastReleaseSilencesTheOutputsOnce) {
    OutputBank<3> bank;
    ASSERT_EQ(bank.allocate(kMixedPorts, 9, 44), 0);
    EXPECT_TRUE(bank.idle());
    bank.take(0, 4);
    bank.take(2, 4);
    // Two outputs are taken but both belong to voice 4, so active counts voices, not connections.
    EXPECT_EQ(bank.active, 1);
    EXPECT_FALSE(bank.idle());
    // Block, history and gate are all dirtied so that the clearing on the last release shows in
    // each.
    bank.samples(0, 4)[10] = 0.7f;
    bank.samples(0, 4)[-3] = 0.2f;
    bank.gates[2][4].gate = 1;
    bank.drop(0, 4);
    EXPECT_EQ(bank.active, 1);  // one output still taken
    bank.drop(2, 4);
    // A count of -1 would make the next take bring it to 0, and a connected output would look
    // unused.
    bank.drop(2, 4);  // an extra release never goes below zero
    EXPECT_EQ(bank.counts[2][4], 0);
    EXPECT_EQ(bank.connectionTotal, 0);
    EXPECT_EQ(bank.active, 0);
    EXPECT_TRUE(bank.idle());
    EXPECT_EQ(bank.samples(0, 4)[10], 0.0f);
    EXPECT_EQ(bank.samples(0, 4)[-3], 0.0f);
    EXPECT_EQ(bank.gates[2][4].gate, 0);
    EXPECT_EQ(bank.flushPending, 0);
    bank.free();
}

TEST(InputBank, SharedSourcesAreReadAtVoiceZero) {
    SignalPort perVoice[2], shared[2];
    shared[0].shared = shared[1].shared = 1;
    InputBank<1> in;
    in.bind(0, &perVoice[1], 1);
    in.bind(0, &perVoice[0], 0);
    EXPECT_EQ(in.source(0, 1), &perVoice[1]);
    in.bind(0, &shared[0], 0);
    in.bind(0, &shared[1], 1);
    // Voice 1 is bound to shared[1], yet the lookup gives voice 0's binding because the source is
    // marked shared.
    EXPECT_EQ(in.source(0, 1), &shared[0]);
    // Voice 0 stays bound to a shared source, but a voice with no binding of its own still reads
    // null.
    in.clear(0, 1);
    EXPECT_EQ(in.source(0, 1), nullptr);
}

}  // namespace
}  // namespace ostinar
