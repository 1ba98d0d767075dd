// Command routing: codes without a meaning change nothing at all, commands addressed to one
// instance leave its siblings untouched, and every module command lands its message cells in the
// right cells of the kind's settings block.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "support/engine_fixture.h"

namespace ostinar {
namespace {

// Sends command codes, with and without a meaning, to a stopped engine and judges the effect in
// two ways: by comparing the raw bytes of an object before and after, or by reading named settings
// cells. Byte comparison shows that something changed or stayed, and the settings table shows
// where each value went. Bytes include padding, so snapshots are compared only with an earlier
// state of the same object. Modules of one kind share a settings block that keeps what the last
// command wrote, so the order of commands matters wherever a test reads it after more than one.
template <typename T>
std::vector<unsigned char> bytesOf(const T& x) {
    const auto* p = reinterpret_cast<const unsigned char*>(&x);
    // Only the object's own bytes are copied. Memory reached through a pointer inside it is not
    // part of the snapshot.
    return {p, p + sizeof(T)};
}

// Every cell non-zero and distinct, so that a command reading a cell always has something to copy.
ModuleMessage busyMessage() {
    ModuleMessage m{};
    auto* cells = reinterpret_cast<unsigned char*>(&m);
    // Cells are filled by position, not by declared type: cell 0 gets the float 1.11, cell 1 the
    // integer 4, cell 2 the float 1.85. An integer field may therefore hold the bits of a float
    // and the other way round. The size of the message must be a multiple of 4, or the last copy
    // would run past its end.
    for (std::size_t i = 0; i < sizeof m; i += 4) {
        const int32_t n = static_cast<int32_t>(i / 4) + 3;
        if (i / 4 % 2 == 0) {
            const float f = 0.37f * static_cast<float>(n);
            std::memcpy(cells + i, &f, 4);
        } else {
            std::memcpy(cells + i, &n, 4);
        }
    }
    return m;
}

// Keep this set in step with the engine. A meaningful code missing here is taken by the next test
// for one without meaning, and the test then fails because the engine changes.
const std::set<int32_t> kCommandCodes = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   16,  17,  18,  19,  20,  21,  22,  23,  24,
    26,  27,  28,  29,  30,  31,  34,  36,  37,  38,  39,  41,  42,  43,  44,  45,  46,  47,
    48,  49,  60,  61,  64,  65,  66,  67,  68,  70,  73,  80,  81,  82,  83,  84,  85,  86,
    87,  88,  89,  90,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 112, 114, 115, 116,
    117, 118, 119, 120, 121, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137};

TEST(DispatchRouting, CodesWithoutMeaningLeaveEngineAndMessageByteForByteUnchanged) {
    test::EngineFixture rig;
    ASSERT_TRUE(rig.prepared());
    ModuleMessage m = busyMessage();
    // 0 and 138 sit just outside the span of the set, 1..137, and the two integer limits would
    // expose a table index computed from the code without a bound.
    std::vector<int32_t> unknown = {0, -1, 138, 255, 1000, INT_MIN, INT_MAX};
    for (int32_t c = 1; c <= 137; ++c)
        if (!kCommandCodes.count(c)) unknown.push_back(c);
    // Seven fixed codes plus the gaps within 1..137. The sum fails if the set ever gains a code
    // outside that span, because the loop above would not have counted it.
    ASSERT_EQ(unknown.size(), 7u + 137u - kCommandCodes.size());

    // The snapshots are taken once, so after one code changes something the later codes report it
    // as well. The first failure names the code responsible.
    const auto engineBefore = bytesOf(rig.engine());
    const auto messageBefore = bytesOf(m);
    for (int32_t c : unknown) {
        EXPECT_EQ(rig->dispatchWhileStopped(m, static_cast<ModuleCode>(c)), 0) << "code " << c;
        // The comparison sits inside EXPECT_TRUE so that a failure prints the code and not two
        // lists of bytes.
        EXPECT_TRUE(bytesOf(rig.engine()) == engineBefore) << "code " << c << " changed the engine";
        EXPECT_TRUE(bytesOf(m) == messageBefore) << "code " << c << " changed the message";
    }
}

TEST(DispatchRouting, EveryCommandReturnsZeroAndTheEngineStillRendersFiniteSamples) {
    test::EngineFixture rig;
    ModuleMessage m = busyMessage();
    // One engine and one message serve all codes in ascending order, so each command starts from
    // the state its predecessors left, including cells a command writes back into the message.
    for (int32_t c : kCommandCodes) {
        if (c == 26) continue;  // a sample-rate change is exercised on its own
        EXPECT_EQ(rig->dispatchWhileStopped(m, static_cast<ModuleCode>(c)), 0) << "code " << c;
    }
    // Rendering is the real check on the odd values stored above: a NaN or infinity that reaches
    // the left output fails the test, while the sound itself is not judged.
    rig.renderBlocks(2);
    EXPECT_TRUE(test::allFinite(rig.left()));
}

// A command for one instance changes that instance and none of its siblings.
struct InstanceCase {
    ModuleCode code;
    // Zero-based position in the engine's array. Follower3 is instance 2, and EnvelopeAux1 is also
    // instance 2 because the two VCA envelopes come before it.
    int32_t instance;
};

// Takes a snapshot of every module of one kind, sends the command once and compares. N is deduced
// from the array, so all siblings are covered without passing a count. The snapshots are new on
// each call, which lets several cases share one engine. The command must store something different
// from what the instance already holds, or the named instance counts as missed.
template <typename Module, std::size_t N>
void expectOnlyInstanceChanges(test::EngineFixture& rig, Module (&modules)[N], const InstanceCase& c) {
    std::vector<std::vector<unsigned char>> before;
    for (const auto& mod : modules) before.push_back(bytesOf(mod));
    ModuleMessage m = busyMessage();
    m.moduleIndex = 5;  // a valid filter-bank band
    rig->dispatchWhileStopped(m, c.code);
    for (std::size_t i = 0; i < N; ++i) {
        const bool same = bytesOf(modules[i]) == before[i];
        const int32_t code = static_cast<int32_t>(c.code);
        if (static_cast<int32_t>(i) != c.instance) {
            EXPECT_TRUE(same) << "code " << code << " touched instance " << i;
        } else {
            // Without this half, a command that does nothing at all would pass the sibling check.
            EXPECT_FALSE(same) << "code " << code << " missed instance " << i;
        }
    }
}

TEST(DispatchRouting, CommandsReachOnlyTheInstanceTheyName) {
    using C = ModuleCode;
    {
        test::EngineFixture rig;
        for (const InstanceCase& c : {InstanceCase{C::FilterMod1, 0}, InstanceCase{C::FilterMod2, 1},
                                      InstanceCase{C::FilterMod3, 2}, InstanceCase{C::FilterMod4, 3}})
            expectOnlyInstanceChanges(rig, rig->filters, c);
    }
    {
        test::EngineFixture rig;
        for (const InstanceCase& c : {InstanceCase{C::Vca1Am, 0}, InstanceCase{C::Vca2Am, 1}})
            expectOnlyInstanceChanges(rig, rig->vcas, c);
    }
    {
        test::EngineFixture rig;
        for (const InstanceCase& c : {InstanceCase{C::Vca2Level, 1}, InstanceCase{C::Vca1Level, 0}})
            expectOnlyInstanceChanges(rig, rig->vcas, c);
    }
    {
        test::EngineFixture rig;
        for (const InstanceCase& c : {InstanceCase{C::Lfo2, 1}, InstanceCase{C::Lfo1, 0}})
            expectOnlyInstanceChanges(rig, rig->lfos, c);
    }
    {
        test::EngineFixture rig;
        for (const InstanceCase& c : {InstanceCase{C::Follower1, 0}, InstanceCase{C::Follower2, 1},
                                      InstanceCase{C::Follower3, 2}, InstanceCase{C::Follower4, 3}})
            expectOnlyInstanceChanges(rig, rig->followers, c);
    }
    {
        test::EngineFixture rig;
        for (const InstanceCase& c : {InstanceCase{C::SampleHold2, 1}, InstanceCase{C::SampleHold1, 0}})
            expectOnlyInstanceChanges(rig, rig->sampleHolds, c);
    }
    {
        // Four kinds can share this engine, because each call compares only with the state just
        // before its own command.
        test::EngineFixture rig;
        for (const InstanceCase& c :
             {InstanceCase{C::FilterBank2Band, 1}, InstanceCase{C::FilterBank1Band, 0}})
            expectOnlyInstanceChanges(rig, rig->filterBanks, c);
        for (const InstanceCase& c : {InstanceCase{C::Delay2, 1}, InstanceCase{C::Delay1, 0}})
            expectOnlyInstanceChanges(rig, rig->delays, c);
        for (const InstanceCase& c : {InstanceCase{C::Chorus2, 1}, InstanceCase{C::Chorus1, 0}})
            expectOnlyInstanceChanges(rig, rig->choruses, c);
        for (const InstanceCase& c : {InstanceCase{C::Phaser2, 1}, InstanceCase{C::Phaser1, 0}})
            expectOnlyInstanceChanges(rig, rig->phasers, c);
    }
}

TEST(DispatchRouting, EnvelopeCommandsAndReleaseHoldReachOnlyTheNamedEnvelope) {
    using C = ModuleCode;
    // The position in this list is the envelope's index: the two VCA envelopes are 0 and 1, the
    // six AUX envelopes 2 to 7. With eight entries, the list must grow if kEnvelopeCount does, or
    // the loop reads past its end.
    const C codes[8] = {C::EnvelopeVca1, C::EnvelopeVca2, C::EnvelopeAux1, C::EnvelopeAux2,
                        C::EnvelopeAux3, C::EnvelopeAux4, C::EnvelopeAux5, C::EnvelopeAux6};
    for (int32_t e = 0; e < kEnvelopeCount; ++e) {
        test::EngineFixture rig;
        expectOnlyInstanceChanges(rig, rig->envelopes, InstanceCase{codes[e], e});
    }
}

TEST(DispatchRouting, VcaEnvelopeCommandFillsTheBlockWithFixedUnreadCells) {
    test::EngineFixture rig;
    ModuleMessage& m = rig.message();
    m.envAttackTime = 11, m.envSlopeTime = 12, m.envDecayTime = 13, m.envReleaseTime = 14;
    m.envSlopeLevel = 0.6f, m.envSustainLevel = 0.7f, m.envLoopSwitch = 1, m.envRetrigger = 2, m.envMode = 3;
    // 5, 6 and 7 must not show up after the VCA command. They differ from the fixed 0, 1 and 0
    // expected in the unread cells, so a copied cell is noticed.
    m.followerThreshold = 5, m.envSpare1 = 6, m.envSpare2 = 7, m.selector = 1;
    rig->dispatchWhileStopped(m, ModuleCode::EnvelopeVca2);
    const EnvelopeSettings& s = rig->envelopeSettings;
    EXPECT_FLOAT_EQ(s.attackTime, 11);
    EXPECT_FLOAT_EQ(s.slopeTime, 12);
    EXPECT_FLOAT_EQ(s.decayTime, 13);
    EXPECT_FLOAT_EQ(s.releaseTime, 14);
    EXPECT_FLOAT_EQ(s.slopeLevel, 0.6f);
    EXPECT_FLOAT_EQ(s.sustainLevel, 0.7f);
    EXPECT_EQ(s.loop, 1);
    EXPECT_EQ(s.retrigger, 2);
    EXPECT_EQ(s.mode, 3);
    EXPECT_EQ(s.releaseHold, 1);
    EXPECT_FLOAT_EQ(s.unread1, 0.0f);
    EXPECT_FLOAT_EQ(s.unread2, 1.0f);
    EXPECT_FLOAT_EQ(s.unread3, 0.0f);

    // An AUX envelope carries the follower threshold and spares in those cells and no release hold.
    m.selector = 0;
    rig->dispatchWhileStopped(m, ModuleCode::EnvelopeAux3);
    EXPECT_FLOAT_EQ(s.unread1, 5);
    EXPECT_FLOAT_EQ(s.unread2, 6);
    EXPECT_FLOAT_EQ(s.unread3, 7);
    // Still 1 from the VCA command. The selector is 0 by now, so a write by the AUX command would
    // have cleared it.
    EXPECT_EQ(s.releaseHold, 1);
}

TEST(DispatchRouting, DriftReachesEveryOscillatorAndTheFirstThreeFiltersOnly) {
    test::EngineFixture rig;
    // All four filters are captured before the command: the fourth must stay byte for byte the
    // same, the first three must change.
    const auto fourth = bytesOf(rig->filters[3]);
    std::vector<std::vector<unsigned char>> others;
    for (int k = 0; k < 3; ++k) others.push_back(bytesOf(rig->filters[k]));
    rig.message().amount = 0.3f;
    rig->dispatchWhileStopped(rig.message(), ModuleCode::Drift);
    EXPECT_TRUE(bytesOf(rig->filters[3]) == fourth);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(bytesOf(rig->filters[k]) == others[k]) << "filter " << k;
    // The amount is scaled by 10 on its way into both blocks, 0.3 becoming 3.0, while the rate is
    // 2e-6 in each.
    EXPECT_FLOAT_EQ(rig->oscillatorSettings.driftAmount, 3.0f);
    EXPECT_FLOAT_EQ(rig->oscillatorSettings.driftRate, 2e-6f);
    EXPECT_FLOAT_EQ(rig->filterSettings.driftDepth, 3.0f);
    EXPECT_FLOAT_EQ(rig->filterSettings.driftRate, 2e-6f);
}

// Module commands: each case fills distinct values into the cells its command reads and checks
// where they land in the settings block.
struct SettingsCase {
    const char* name;
    ModuleCode code;
    // Plain function pointers, so the lambdas in the table cannot capture anything. A value used
    // by both fill and check has to be written out twice.
    void (*fill)(ModuleMessage&);
    // Receives the whole engine because some commands also write outside the settings block, such
    // as the on switches of the delays or the bands of the formant module.
    void (*check)(const SynthEngine&);
};

// Within a row the float values all differ, so two swapped cells fail the check. Switches often
// share the value 1 and do not give that protection. Cells a row does not fill keep whatever the
// fixture put there.
const SettingsCase kSettingsCases[] = {
    {"mixer channel", ModuleCode::MixerChannel,
     [](ModuleMessage& m) { m.channelIndex = 4, m.level = -3.5f, m.selector = 1, m.option = 2; },
     [](const SynthEngine& e) {
         EXPECT_EQ(e.mixerSettings.channel, 4);
         EXPECT_FLOAT_EQ(e.mixerSettings.value, -3.5f);
         // General cells such as selector and option take their meaning from the command. Here
         // they are invert and saturation, while the chain command below stores option as the
         // chain switch.
         EXPECT_EQ(e.mixerSettings.invert, 1);
         EXPECT_EQ(e.mixerSettings.saturation, 2);
     }},
    {"mixer level", ModuleCode::MixerLevel, [](ModuleMessage& m) { m.channelIndex = 7, m.level = 0.25f; },
     [](const SynthEngine& e) {
         EXPECT_EQ(e.mixerSettings.channel, 7);
         EXPECT_FLOAT_EQ(e.mixerSettings.value, 0.25f);
     }},
    {"mixer chain", ModuleCode::MixerFlag, [](ModuleMessage& m) { m.channelIndex = 9, m.option = 1; },
     [](const SynthEngine& e) {
         EXPECT_EQ(e.mixerSettings.channel, 9);
         EXPECT_EQ(e.mixerSettings.chain, 1);
     }},
    {"filter modulation", ModuleCode::FilterMod2,
     [](ModuleMessage& m) {
         m.modAmount1 = 0.1f, m.modAmount2 = 0.2f, m.modAmount3 = 0.3f, m.modAmount4 = 0.4f,
         m.modAmount5 = 0.5f;
     },
     [](const SynthEngine& e) {
         EXPECT_FLOAT_EQ(e.filterSettings.fmAmount1, 0.1f);
         EXPECT_FLOAT_EQ(e.filterSettings.fmAmount2, 0.2f);
         EXPECT_FLOAT_EQ(e.filterSettings.fmAmount3, 0.3f);
         EXPECT_FLOAT_EQ(e.filterSettings.rmAmount, 0.4f);
         EXPECT_FLOAT_EQ(e.filterSettings.spareAmount, 0.5f);
     }},
    {"VCA AM", ModuleCode::Vca2Am, [](ModuleMessage& m) { m.modAmount1 = 0.65f; },
     [](const SynthEngine& e) { EXPECT_FLOAT_EQ(e.vcaSettings.amAmount, 0.65f); }},
    {"VCA level and clip", ModuleCode::Vca1Level, [](ModuleMessage& m) { m.vcaLevel = -12.0f, m.option = 1; },
     [](const SynthEngine& e) {
         EXPECT_FLOAT_EQ(e.vcaSettings.levelDb, -12.0f);
         EXPECT_EQ(e.vcaSettings.saturation, 1);
     }},
    {"filter bank band", ModuleCode::FilterBank2Band,
     [](ModuleMessage& m) { m.moduleIndex = 6, m.bandGainDb = -4.0f, m.bandQ = 0.3f, m.busSwitch = 1; },
     [](const SynthEngine& e) {
         EXPECT_EQ(e.filterBankSettings.band, 6);
         EXPECT_FLOAT_EQ(e.filterBankSettings.gainDb, -4.0f);
         EXPECT_FLOAT_EQ(e.filterBankSettings.quality, 0.3f);
         // The switch is kept per bank, outside the block the banks share. The 0 expected for the
         // first bank shows that only the addressed slot was written.
         EXPECT_EQ(e.filterBankOn[1], 1);
         EXPECT_EQ(e.filterBankOn[0], 0);
     }},
    {"trigger delay", ModuleCode::TriggerDelay,
     [](ModuleMessage& m) { m.trigDelayTime1 = 120.0f, m.trigDelayTime2 = 340.0f, m.trigDelayMode = 2; },
     [](const SynthEngine& e) {
         EXPECT_FLOAT_EQ(e.triggerDelaySettings.time1, 120.0f);
         EXPECT_FLOAT_EQ(e.triggerDelaySettings.time2, 340.0f);
         EXPECT_EQ(e.triggerDelaySettings.mode, 2);
     }},
    {"noise", ModuleCode::Noise, [](ModuleMessage& m) { m.noiseLowPass = 5000.0f, m.noiseHighPass = 80.0f; },
     [](const SynthEngine& e) {
         EXPECT_FLOAT_EQ(e.noiseSettings.lowPassFrequency, 5000.0f);
         EXPECT_FLOAT_EQ(e.noiseSettings.highPassFrequency, 80.0f);
     }},
    {"delay 1", ModuleCode::Delay1,
     [](ModuleMessage& m) {
         m.delayTime1 = 250, m.delayTime2 = 375, m.delayLevel1 = -6, m.delayLevel2 = -9, m.delayCross1 = -20,
         m.delayCross2 = -30, m.tempoRatio1 = 3, m.tempoRatio2 = -2, m.tempoSync = 1, m.tempo = 96,
         m.wetDb = -3, m.dryDb = -1, m.busSwitch = 1;
     },
     [](const SynthEngine& e) {
         const DelaySettings& s = e.delaySettings;
         EXPECT_FLOAT_EQ(s.timeLeftMs, 250);
         EXPECT_FLOAT_EQ(s.timeRightMs, 375);
         EXPECT_FLOAT_EQ(s.feedbackLeftDb, -6);
         EXPECT_FLOAT_EQ(s.feedbackRightDb, -9);
         EXPECT_FLOAT_EQ(s.crossIntoLeftDb, -30);  // each side takes the other side's cross cell
         EXPECT_FLOAT_EQ(s.crossIntoRightDb, -20);
         EXPECT_EQ(s.beatMultiplierLeft, 3);
         // A negative ratio has to arrive with its sign intact. The LFO row checks the same with
         // -4.
         EXPECT_EQ(s.beatMultiplierRight, -2);
         EXPECT_EQ(s.tempoSync, 1);
         EXPECT_FLOAT_EQ(s.tempo, 96);
         EXPECT_FLOAT_EQ(s.wetDb, -3);
         EXPECT_FLOAT_EQ(s.dryDb, -1);
         // Delay1 owns slot 0 of the switch array, so the number in the command's name is one
         // higher than the index.
         EXPECT_EQ(e.delayOn[0], 1);
     }},
    {"chorus", ModuleCode::Chorus2,
     [](ModuleMessage& m) {
         m.modFxStages = 3, m.modFxRate = 0.7f, m.modFxDepth = 0.4f, m.modFxSpreadRate = 0.2f,
         m.modFxStereo = 0.9f, m.modFxCentre = 12.0f, m.wetDb = -2.0f, m.dryDb = -4.0f;
     },
     [](const SynthEngine& e) {
         const ChorusSettings& s = e.chorusSettings;
         EXPECT_EQ(s.taps, 3);
         EXPECT_FLOAT_EQ(s.rate, 0.7f);
         EXPECT_FLOAT_EQ(s.depth, 0.4f);
         EXPECT_FLOAT_EQ(s.spreadRate, 0.2f);
         EXPECT_FLOAT_EQ(s.spreadAmount, 0.9f);
         // The centre cell is a delay in milliseconds for the chorus, but a frequency in Hz for
         // the phaser below.
         EXPECT_FLOAT_EQ(s.delayMs, 12.0f);
         EXPECT_FLOAT_EQ(s.wetDb, -2.0f);
         EXPECT_FLOAT_EQ(s.dryDb, -4.0f);
     }},
    {"phaser", ModuleCode::Phaser1,
     [](ModuleMessage& m) {
         m.modFxStages = 6, m.modFxCentre = 800, m.modFxRate = 0.3f, m.modFxDepth = 0.5f,
         m.filterResonance = 0.6f, m.modFxStereo = 0.8f, m.wetDb = -1, m.dryDb = -2;
     },
     [](const SynthEngine& e) {
         const PhaserSettings& s = e.phaserSettings;
         EXPECT_EQ(s.stages, 6);
         EXPECT_FLOAT_EQ(s.centreHz, 800);
         EXPECT_FLOAT_EQ(s.rate, 0.3f);
         EXPECT_FLOAT_EQ(s.depth, 0.5f);
         // The phaser has no feedback cell of its own in the message and takes the filter
         // resonance cell instead.
         EXPECT_FLOAT_EQ(s.feedback, 0.6f);
         EXPECT_FLOAT_EQ(s.stereo, 0.8f);
         EXPECT_FLOAT_EQ(s.wetDb, -1);
         EXPECT_FLOAT_EQ(s.dryDb, -2);
     }},
    {"LFO", ModuleCode::Lfo2,
     [](ModuleMessage& m) {
         m.rate = 4.5f, m.lfoWidth = 0.3f, m.lfoDelay = 100, m.lfoFade = 200, m.modAmount1 = 0.1f,
         m.modAmount2 = 0.2f, m.tempoSync = 1, m.tempo = 140, m.tempoRatio1 = -4;
     },
     [](const SynthEngine& e) {
         const LfoSettings& s = e.lfoSettings;
         EXPECT_FLOAT_EQ(s.rate, 4.5f);
         EXPECT_FLOAT_EQ(s.width, 0.3f);
         EXPECT_FLOAT_EQ(s.delayTime, 100);
         EXPECT_FLOAT_EQ(s.fadeTime, 200);
         EXPECT_FLOAT_EQ(s.fmAmount, 0.1f);
         EXPECT_FLOAT_EQ(s.pwmAmount, 0.2f);
         EXPECT_EQ(s.tempoSync, 1);
         EXPECT_FLOAT_EQ(s.tempo, 140);
         EXPECT_EQ(s.tempoRatio, -4);
     }},
    {"sequencer step", ModuleCode::SequencerStep,
     [](ModuleMessage& m) {
         m.seqIndex = 5, m.seqValue1 = 0.1f, m.seqValue2 = 0.2f, m.seqValue3 = 0.3f, m.seqWait = 2,
         m.seqNext = 7, m.seqTie = 1, m.seqRepeat = 1;
     },
     [](const SynthEngine& e) {
         const SequencerSettings& s = e.sequencerSettings;
         EXPECT_EQ(s.index, 5);
         EXPECT_FLOAT_EQ(s.value1, 0.1f);
         EXPECT_FLOAT_EQ(s.value2, 0.2f);
         EXPECT_FLOAT_EQ(s.value3, 0.3f);
         // The wait cell of the message becomes the length of the step.
         EXPECT_EQ(s.length, 2);
         EXPECT_EQ(s.next, 7);
         EXPECT_EQ(s.tie, 1);
         EXPECT_EQ(s.repeat, 1);
     }},
    {"sequencer settings", ModuleCode::SequencerSettings,
     [](ModuleMessage& m) {
         m.seqSmoothing1 = 1, m.seqSmoothing2 = 2, m.seqSmoothing3 = 3, m.seqSmoothing4 = 4, m.rate = 6,
         m.modAmount1 = 0.5f, m.seqSustain = 40, m.seqOutput4Type = 9, m.tempoSync = 1, m.tempo = 128,
         m.tempoRatio1 = 2, m.seqProgression = 1;
     },
     [](const SynthEngine& e) {
         const SequencerSettings& s = e.sequencerSettings;
         EXPECT_FLOAT_EQ(s.slew1, 1);
         EXPECT_FLOAT_EQ(s.slew2, 2);
         EXPECT_FLOAT_EQ(s.slew3, 3);
         EXPECT_FLOAT_EQ(s.slew4, 4);
         EXPECT_FLOAT_EQ(s.rate, 6);
         EXPECT_FLOAT_EQ(s.fmAmount, 0.5f);
         // The sustain cell arrives as the gate time, and the type of the fourth output arrives as
         // the row mode, stored as sent.
         EXPECT_FLOAT_EQ(s.gateTime, 40);
         EXPECT_EQ(s.rowMode, 9);
         EXPECT_EQ(s.tempoSync, 1);
         EXPECT_FLOAT_EQ(s.tempo, 128);
         EXPECT_EQ(s.tempoRatio, 2);
         EXPECT_EQ(s.backAndForth, 1);
     }},
    {"envelope follower", ModuleCode::Follower3,
     [](ModuleMessage& m) { m.envAttackTime = 25, m.followerThreshold = -18, m.selector = 2; },
     [](const SynthEngine& e) {
         // The follower's single time comes from the envelope attack cell, so a message prepared
         // for an envelope also carries a value for it.
         EXPECT_FLOAT_EQ(e.followerSettings.time, 25);
         EXPECT_FLOAT_EQ(e.followerSettings.thresholdDb, -18);
         EXPECT_EQ(e.followerSettings.mode, 2);
     }},
    {"sample and hold", ModuleCode::SampleHold2,
     [](ModuleMessage& m) { m.rate = 8, m.option = 1, m.glideTime = 30, m.modAmount1 = 0.4f; },
     [](const SynthEngine& e) {
         EXPECT_FLOAT_EQ(e.sampleHoldSettings.rate, 8);
         EXPECT_EQ(e.sampleHoldSettings.triggerMode, 1);
         EXPECT_FLOAT_EQ(e.sampleHoldSettings.glideTime, 30);
         EXPECT_FLOAT_EQ(e.sampleHoldSettings.fmAmount, 0.4f);
     }},
    {"ring modulator", ModuleCode::RingMod,
     [](ModuleMessage& m) {
         m.rate = 220, m.level = 0.9f, m.selector = 1, m.modAmount1 = 0.3f, m.modAmount2 = 0.6f;
     },
     [](const SynthEngine& e) {
         // The value cell carries level, then the two amounts; the last one stays in the block.
         EXPECT_FLOAT_EQ(e.ringModSettings.frequency, 220);
         EXPECT_EQ(e.ringModSettings.selector, 1);
         EXPECT_FLOAT_EQ(e.ringModSettings.value, 0.6f);
     }},
    {"formant band", ModuleCode::FormantBand,
     [](ModuleMessage& m) {
         m.channelIndex = 2, m.filterCutoff = 1200, m.filterGainDb = -5, m.filterResonance = 4,
         m.modAmount1 = 0.1f, m.modAmount2 = 0.2f, m.modAmount3 = 0.3f;
     },
     [](const SynthEngine& e) {
         // Band frequency, gain and resonance are read back from the formant module, the three
         // amounts from the settings block. Starting from zeros, a getBand call that wrote nothing
         // would fail all three checks.
         float f = 0, g = 0, q = 0;
         e.formant.getBand(2, f, g, q);
         EXPECT_FLOAT_EQ(f, 1200);
         EXPECT_FLOAT_EQ(g, -5);
         EXPECT_FLOAT_EQ(q, 4);
         EXPECT_FLOAT_EQ(e.formantSettings.fmAmount, 0.1f);
         EXPECT_FLOAT_EQ(e.formantSettings.gmAmount, 0.2f);
         EXPECT_FLOAT_EQ(e.formantSettings.rmAmount, 0.3f);
     }},
    {"formant vowel", ModuleCode::FormantVowel,
     [](ModuleMessage& m) { m.modAmount4 = 0.45f, m.selector = 3, m.filterResonanceRaw = 0.75f; },
     [](const SynthEngine& e) {
         EXPECT_FLOAT_EQ(e.formantSettings.vowelModAmount, 0.45f);
         EXPECT_EQ(e.formantSettings.unread, 3);
         // The vowel itself travels in the raw resonance cell, and the fourth amount sets how far
         // it is modulated.
         EXPECT_FLOAT_EQ(e.formantSettings.vowel, 0.75f);
     }},
    {"frequency shifter", ModuleCode::BodeShifter,
     [](ModuleMessage& m) {
         m.rate = 150, m.level = 0.25f, m.range = 4, m.modAmount1 = 0.1f, m.modAmount2 = 0.2f,
         m.modAmount3 = 0.3f;
     },
     [](const SynthEngine& e) {
         const BodeShifterSettings& s = e.bodeShifterSettings;
         EXPECT_FLOAT_EQ(s.baseFrequency, 150);
         EXPECT_FLOAT_EQ(s.mix, 0.25f);  // a crossfade: fractions must survive
         // The same cell selects the octave in an oscillator command. The shifter stores the
         // number unchanged.
         EXPECT_EQ(s.range, 4);
         EXPECT_FLOAT_EQ(s.fmAmount1, 0.1f);
         EXPECT_FLOAT_EQ(s.fmAmount2, 0.2f);
         EXPECT_FLOAT_EQ(s.fmAmount3, 0.3f);
     }},
    {"oscillator FM", ModuleCode::OscillatorFm,
     [](ModuleMessage& m) {
         m.modAmount1 = 0.1f, m.modAmount2 = 0.2f, m.modAmount3 = 0.3f, m.modAmount4 = 0.4f,
         m.modAmount5 = 0.5f;
     },
     [](const SynthEngine& e) {
         const OscillatorSettings& s = e.oscillatorSettings;
         EXPECT_FLOAT_EQ(s.amount1, 0.1f);
         EXPECT_FLOAT_EQ(s.amount2, 0.2f);
         EXPECT_FLOAT_EQ(s.amount3, 0.3f);
         EXPECT_FLOAT_EQ(s.amount4, 0.4f);
         EXPECT_FLOAT_EQ(s.amount5, 0.5f);
     }},
    {"oscillator common", ModuleCode::OscillatorCommon, [](ModuleMessage& m) { m.oscCommon = 5; },
     [](const SynthEngine& e) { EXPECT_EQ(e.oscillatorSettings.common, 5); }},
};

TEST(DispatchRouting, ModuleCommandsFillTheirSettingsBlocks) {
    for (const SettingsCase& c : kSettingsCases) {
        // The checks sit in lambdas far from this loop, so the trace adds the row's name to each
        // failure.
        SCOPED_TRACE(c.name);
        // Several rows write the same block, such as the three mixer rows. A new engine per row
        // keeps a value left by an earlier row from satisfying a later check.
        test::EngineFixture rig;
        ModuleMessage& m = rig.message();
        c.fill(m);
        EXPECT_EQ(rig->dispatchWhileStopped(m, c.code), 0);
        c.check(rig.engine());
    }
}

TEST(DispatchRouting, SecondDelayKeepsTheDryLevelOfTheFirst) {
    test::EngineFixture rig;
    ModuleMessage& m = rig.message();
    // The first delay sets the dry level to -7. The second then sends -40 through the same
    // message, and because both delays share one block, a write of that cell would replace the -7.
    m.dryDb = -7.0f;
    m.busSwitch = 0;
    rig->dispatchWhileStopped(m, ModuleCode::Delay1);
    m.dryDb = -40.0f;
    m.busSwitch = 1;
    rig->dispatchWhileStopped(m, ModuleCode::Delay2);
    EXPECT_FLOAT_EQ(rig->delaySettings.dryDb, -7.0f);
    // The switches went out as 0 and then 1, so this also shows that the second command left the
    // first delay's slot alone.
    EXPECT_EQ(rig->delayOn[0], 0);
    EXPECT_EQ(rig->delayOn[1], 1);
}

TEST(DispatchRouting, SequencerStepAndRowSelectStepThenRow) {
    test::EngineFixture rig;
    ModuleMessage& m = rig.message();
    m.seqIndex = 4;
    m.channelIndex = 2;
    rig->dispatchWhileStopped(m, ModuleCode::SequencerStepAndRow);
    // Step and row both pass through the block's single index cell, 4 first and then 2, so the
    // step has to be read back from the engine. With the order reversed, the cell would end at 4.
    EXPECT_EQ(rig->getSequencerStep(), 4);
    EXPECT_EQ(rig->sequencerSettings.index, 2);  // the row index went last
}

}  // namespace
}  // namespace ostinar
