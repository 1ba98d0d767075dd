// Patch routing: cables become per-voice bindings, sources count their bindings, the VCA envelope
// follows the VCA's audio input, ids that are not jacks change nothing, and every port any cable
// can carry is safe to read as samples.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

#include "engine/jack_names.h"
#include "support/engine_fixture.h"

namespace ostinar {
namespace {

constexpr int32_t kOsc1Saw = 0, kOsc1Sync = 4, kOsc2Fm1 = 8, kOsc1SyncIn = 7;
constexpr int32_t kFilter1Fm1 = 80, kMixerIn1 = 100, kMixerIn2 = 101;
constexpr int32_t kVca1Audio = 132, kVca2Audio = 133;
constexpr int32_t kModWheel = 83, kVca1Envelope = 49;

TEST(Routing, AnInputTakesOnlyOneCable) {
    test::EngineFixture rig;
    rig.connect(5, 0);
    rig.connect(10, 0);
    EXPECT_EQ(rig->getInputConnection(0), 5);
    EXPECT_EQ(rig->oscillators[2].connectionTotal(), 0);
    EXPECT_EQ(rig->oscillators[1].connections(OscillatorModule::kPortSaw, 0), 1);
}

TEST(Routing, OneOutputIntoThreeInputsCountsEveryVoiceBinding) {
    test::EngineFixture rig;
    OscillatorModule& osc1 = rig->oscillators[0];
    for (int32_t in : {kOsc2Fm1, kFilter1Fm1, kMixerIn1}) rig.connect(kOsc1Saw, in);
    EXPECT_EQ(osc1.connectionTotal(), 3 * kVoiceSlots);
    EXPECT_EQ(osc1.isActive(), 1);
    const SignalPort* saw5 = &osc1.port(OscillatorModule::kPortSaw, 5);
    EXPECT_EQ(rig->oscillators[1].input(9, 5), saw5);
    EXPECT_EQ(rig->filters[0].input(FilterModule::kFm1Slot, 5), saw5);
    EXPECT_EQ(rig->mixer.audioInput(0, 5), saw5);

    rig.unplug(kFilter1Fm1);
    EXPECT_EQ(osc1.connectionTotal(), 2 * kVoiceSlots);
    EXPECT_EQ(osc1.isActive(), 1);
    EXPECT_EQ(rig->filters[0].input(FilterModule::kFm1Slot, 5), nullptr);
    EXPECT_EQ(rig->oscillators[1].input(9, 5), saw5);

    rig.unplug(kOsc2Fm1);
    rig.unplug(kMixerIn1);
    EXPECT_EQ(osc1.connectionTotal(), 0);
    EXPECT_EQ(osc1.isActive(), 0);
}

TEST(Routing, SharedEngineSourceCountsThirtyTwoPerCable) {
    test::EngineFixture rig;
    const EngineSource& wheel = rig->sources[kSourceModWheel];
    rig.connect(kModWheel, kMixerIn1);
    rig.connect(kModWheel, kMixerIn2);
    EXPECT_EQ(wheel.connections, 64);
    EXPECT_EQ(rig->mixer.audioInput(0, 17), &wheel.ports[0]);  // one port serves every voice
    rig.unplug(kMixerIn1);
    rig.unplug(kMixerIn2);
    EXPECT_EQ(wheel.connections, 0);
    EXPECT_FALSE(wheel.connected());
}

TEST(Routing, VcaEnvelopeRunsExactlyWhileTheVcaAudioInputHoldsACable) {
    test::EngineFixture rig;
    for (int k = 0; k < 2; ++k) {
        EnvelopeModule& env = rig->envelopes[k];
        VcaModule& vca = rig->vcas[k];
        const int32_t audioIn = k == 0 ? kVca1Audio : kVca2Audio;
        for (int round = 0; round < 2; ++round) {  // plugging again restores both
            rig.connect(kOsc1Saw, audioIn);
            EXPECT_EQ(env.isActive(), 1);
            EXPECT_EQ(vca.isActive(), 1);
            EXPECT_EQ(vca.envelopeInput(3), &env.port(3));
            EXPECT_EQ(vca.audioInput(3), &rig->oscillators[0].port(OscillatorModule::kPortSaw, 3));
            rig.unplug(audioIn);
            EXPECT_EQ(env.isActive(), 0);
            EXPECT_EQ(env.connectionCount(), 0);
            EXPECT_EQ(vca.isActive(), 0);
            EXPECT_EQ(vca.envelopeInput(3), nullptr);
        }
    }
}

TEST(Routing, UnpluggingAFreeVcaInputLeavesOtherEnvelopeCablesAlone) {
    test::EngineFixture rig;
    rig.connect(kVca1Envelope, kOsc2Fm1);
    rig.unplug(kVca1Audio);
    rig.unplug(-1);
    EXPECT_EQ(rig->envelopes[0].isActive(), 1);
    EXPECT_EQ(rig->envelopes[0].connectionCount(), kVoiceSlots);
    EXPECT_EQ(rig->oscillators[1].input(9, 0), &rig->envelopes[0].port(0));
}

TEST(Routing, SyncInputAcceptsOnlyCyclePositions) {
    test::EngineFixture rig;
    rig.connect(kOsc1Saw + 5, kOsc1SyncIn);  // oscillator 2 saw: refused by the slot
    EXPECT_EQ(rig->oscillators[0].input(OscillatorModule::kSyncSlot, 0), nullptr);
    rig.unplug(kOsc1SyncIn);
    rig.connect(kOsc1Sync + 5, kOsc1SyncIn);  // oscillator 2 cycle positions
    EXPECT_EQ(rig->oscillators[0].input(OscillatorModule::kSyncSlot, 0),
              &rig->oscillators[1].port(OscillatorModule::kPortSync, 0));
}

// An oscillator works out its cycle positions only while a sync input reads them: every other
// input reads the port's silent samples.
TEST(Routing, CyclePositionsAreWorkedOutOnlyForSyncInputs) {
    test::EngineFixture rig;
    const OscillatorModule& osc2 = rig->oscillators[1];
    constexpr int32_t kOsc2Sync = kOsc1Sync + 5, kOsc3SyncIn = 2 * 8 + 7;
    const auto workedOut = [&] {
        for (int v = 1; v < kVoiceSlots; ++v)
            EXPECT_EQ(osc2.positionsWorkedOut(v), osc2.positionsWorkedOut(0));
        return osc2.positionsWorkedOut(0);
    };
    rig.connect(kOsc2Sync, kMixerIn1);
    EXPECT_FALSE(workedOut());
    rig.connect(kOsc2Sync, kOsc1SyncIn);
    EXPECT_TRUE(workedOut());
    rig.connect(kOsc2Sync, kMixerIn2);
    rig.connect(kOsc2Sync, kOsc3SyncIn);
    EXPECT_TRUE(workedOut());
    rig.unplug(kOsc1SyncIn);
    rig.unplug(kMixerIn1);
    EXPECT_TRUE(workedOut());
    rig.unplug(kOsc3SyncIn);
    EXPECT_FALSE(workedOut());
    EXPECT_EQ(osc2.unreadPositionTakers(), 1);
    rig.unplug(kMixerIn2);
    EXPECT_FALSE(workedOut());
    EXPECT_EQ(osc2.unreadPositionTakers(), 0);
    EXPECT_EQ(osc2.connectionTotal(), 0);
    rig.connect(kOsc2Sync, kOsc1SyncIn);
    EXPECT_TRUE(workedOut());
}

// Checks that nothing at all was counted or bound anywhere.
void expectUntouched(SynthEngine& e) {
    for (int in = 0; in < kInputJackCount; ++in) ASSERT_EQ(e.getInputConnection(in), -1) << in;
    for (auto& s : e.sources) ASSERT_EQ(s.connections, 0);
    for (auto& o : e.oscillators) ASSERT_EQ(o.connectionTotal(), 0);
    for (auto& f : e.envelopes) ASSERT_EQ(f.connectionCount(), 0);
    ASSERT_EQ(e.mixer.channelConnections(0), 0);
    ASSERT_EQ(e.vcas[0].inputCount(), 0);
}

TEST(Routing, IdsThatAreNotJacksChangeNothing) {
    test::EngineFixture rig;
    const int32_t badInputs[] = {-1, -200, 72, 75, 79, 146, 147, 205, 1000};
    const int32_t badOutputs[] = {-1, -7, 159, 500};
    for (int32_t in : badInputs) {
        EXPECT_EQ(rig->connectWhileStopped(kOsc1Saw, in), 0);
        rig.unplug(in);
        EXPECT_EQ(rig->getInputConnection(in), -1);
    }
    for (int32_t out : badOutputs) EXPECT_EQ(rig->connectWhileStopped(out, kMixerIn1), 0);
    expectUntouched(rig.engine());
    EXPECT_EQ(rig->resolveOutput(159, 0), nullptr);
    EXPECT_EQ(rig->resolveOutput(0, 32), nullptr);
}

// Every output into an input that reads samples: all 32 voices' blocks and their history readable
// (the sanitizer build catches a bad pointer), finite, and silent while nothing renders.
TEST(Routing, EveryOutputIsReadableAsSamplesThroughAnyInput) {
    test::EngineFixture rig;
    for (int32_t out = 0; out < kOutputJackCount; ++out) {
        rig.connect(out, kMixerIn1);
        ASSERT_EQ(rig->getInputConnection(kMixerIn1), out);
        for (int v = 0; v < kVoiceSlots; ++v) {
            const SignalPort* p = rig->mixer.audioInput(0, v);
            ASSERT_NE(p, nullptr) << out;
            ASSERT_NE(p->data, nullptr) << out;
            for (int i = -p->historyLength; i < p->blockLength; ++i)
                ASSERT_TRUE(std::isfinite(p->data[i])) << out;
            ASSERT_GE(p->historyLength, kHistoryLength) << out;
            ASSERT_EQ(p->blockLength, kBlockSize) << out;
            if (p->kind == kPortTrigger) {
                ASSERT_NE(p->gateRecord(), nullptr) << out;
            }
        }
        rig.renderBlocks(1);
        rig.unplug(kMixerIn1);
    }
    expectUntouched(rig.engine());
}

TEST(Routing, PortsStayReadableAfterTheEngineIsFreed) {
    test::EngineFixture rig;
    rig.connect(kOsc1Saw, kMixerIn1);
    const SignalPort* p = rig->mixer.audioInput(0, 0);
    rig->freeBuffers();
    ASSERT_NE(p->data, nullptr);
    EXPECT_EQ(p->data[0], 0.0f);
    EXPECT_EQ(p->data[-1], 0.0f);
}

// A writer posts its cable changes while the render runs, each callback inside its RenderScope as the
// plug-in's are. A callback the writer holds off renders nothing; the audio thread tries again until
// it has rendered all its blocks.
TEST(Routing, CableChangesAndRenderingFromTwoThreadsKeepTheCountsConsistent) {
    test::EngineFixture rig;
    constexpr int32_t kBlocks = 2000;
    std::thread audio([&] {
        for (int32_t rendered = 0; rendered < kBlocks;) {
            RenderScope scope(rig->renderGate());
            if (!scope.rendering()) continue;
            rig.renderBlocks(1);
            ++rendered;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        rig->post(EngineCommand::connect(kModWheel, kMixerIn1));
        rig->post(EngineCommand::unplug(kMixerIn1));
    }
    audio.join();
    {
        RenderHold hold(rig->renderGate());
        rig->drainCommands();  // what the render had not reached yet
    }
    EXPECT_EQ(rig->getInputConnection(kMixerIn1), kNoJack);
    EXPECT_EQ(rig->sources[kSourceModWheel].connections, 0);
    EXPECT_EQ(rig->mixer.audioInput(0, 0), nullptr);
    EXPECT_EQ(rig.left().size(), size_t(kBlocks) * kBlockSize);
}

TEST(JackNames, OutputNamesRoundTripAndTheUnnamedOutputIsNone) {
    for (int32_t out = 0; out < kOutputJackCount; ++out) {
        const char* name = outputJackName(out);
        if (out == 48) {
            EXPECT_EQ(name, nullptr);
            continue;
        }
        ASSERT_NE(name, nullptr) << out;
        EXPECT_EQ(outputJackFromName(name), out);
    }
    EXPECT_STREQ(outputJackName(0), "OUT_OSC1_SAW");
    EXPECT_STREQ(outputJackName(158), "OUT_TOS_RIGHT");
    EXPECT_EQ(outputJackName(500), nullptr);
    EXPECT_EQ(outputJackFromName("OUT_TRIGG_ON_CLAVIER"), 77);
    EXPECT_EQ(outputJackFromName("out_osc1_saw"), -1);
    EXPECT_EQ(outputJackFromName("None"), -1);
}

TEST(JackNames, EveryCableInputIsNamedAndOnlyThose) {
    int named = 0;
    for (int32_t in = 0; in < kInputJackCount; ++in) {
        const bool hasName = inputJackName(in) != nullptr;
        named += hasName;
        const bool cableInput = SynthEngine::isInputJack(in) && !(in >= 95 && in <= 99);
        EXPECT_EQ(hasName, cableInput) << in;
    }
    EXPECT_EQ(named, 190);
    EXPECT_STREQ(inputJackName(83), "IN_RM1_FILTRE1");
    EXPECT_EQ(kInputJackNames[83].cableParameter, 573);
    EXPECT_STREQ(inputJackName(149), "INPUT_NOISE_PASSE_HAUT");
    EXPECT_EQ(kInputJackNames[149].cableParameter, 712);
}

}  // namespace
}  // namespace ostinar
