// Module commands: which codes each group sends, in which order, and the cells
// they carry, checked command by command through the recording engine.

#include "apply_fixture.h"

#include <cmath>
#include <limits>

#include "plugin/params/curves.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::testing {
namespace {

// The parentheses matter: with braces this would be a list of the two numbers code and times.
std::vector<int32_t> repeated(int32_t code, int times) { return std::vector<int32_t>(times, code); }

// ---- Codes sent per group, in order ----

TEST_F(ApplyTest, EachGroupSendsItsCommandsInOrder) {
    struct Case {
        ParameterId id;
        std::vector<int32_t> codes;
    };
    // One change to the filter bank sends 30 commands: 14 bands for each of the two buses, then
    // one level command per bus. The zeroed record has both banks switched on.
    std::vector<int32_t> bank = repeated(64, 14);
    const std::vector<int32_t> bank2 = repeated(65, 14);
    bank.insert(bank.end(), bank2.begin(), bank2.end());
    bank.push_back(66);
    bank.push_back(67);
    const Case cases[] = {
        {0, {2}},
        {426, {2}},
        {13, {3}},
        {428, {3}},
        {16, {4}},
        {452, {9}},
        {6, {66, 48}},
        {355, {67, 49}},
        {40, {17}},
        {461, {19}},
        {411, {19}},
        {46, {42}},
        {464, {44}},
        {455, {96}},
        {61, {16}},
        {159, {47}},
        {155, {46}},
        {399, {16}},
        {408, {16}},
        {522, {16}},
        {521, {100}},
        {160, {31}},
        {357, {31}},
        {382, {31}},
        {383, {31}},
        {161, {61, 60}},
        {170, bank},
        {352, bank},
        {525, bank},
        {190, {21, 22, 23}},
        {221, {21, 22, 23}},
        {572, {21, 22, 23}},
        {526, {21, 22, 23}},
        {222, {70}},
        {224, {83}},
        {235, {84}},
        {386, {84}},
        {236, {86}},
        {718, {86}},
        {387, {86}},
        {243, {36}},
        {244, {37}},
        {247, {38}},
        {249, {85}},
        {367, {85}},
        {752, {85}},
        {273, {73, 80}},
        {384, {73, 80}},
        {351, {73, 80}},
        {281, {81, 82}},
        {348, {81, 82}},
        {287, {81, 82}},
        {288, {131, 132}},
        {349, {131, 132}},
        {424, {133}},
        {346, {134, 135}},
        {301, {117}},
        {761, {117}},
        {302, {118}},
        {380, {119}},
        {306, {120}},
        {390, {120}},
        {389, {130}},
        {315, {121, 128}},
        {316, {137}},
        {341, {129}},
        {342, {136}},
        {345, {34}},
        {356, {105}},
        {468, {27}},
        {495, {30}},
        {709, {68}},
        {798, {101}},
    };
    // The order of 121 and 128 depends on the play mode: with the zeroed record it would be
    // reversed, and the row for id 315 would fail.
    preset({{param::POLYPHONIE, 0.9f}});  // poly
    for (const Case& c : cases) {
        engine.clear();
        applier.setParameter(c.id, 0.4f);
        EXPECT_EQ(engine.codes(), c.codes) << "id " << c.id;
    }
}

// ---- Envelopes ----

TEST_F(ApplyTest, VcaEnvelopeCarriesEveryStageAndHoldsAtFullRelease) {
    // The stages are only stored here. The single command sent by the release below must carry
    // them all, because it is built from the whole record and not just from the id that changed.
    preset({{param::TEMPS_ATTAQUE_VCA1, 0.25f},
            {param::TEMPS_SLOP_VCA1, 0.5f},
            {param::TEMPS_DECAY_VCA1, 0.0f},
            {param::NIVEAU_SLOP_VCA1, 0.3f},
            {param::NIVEAU_SUSTAIN_VCA1, 0.8f},
            {param::BOUCLAGE_VCA1, 0.2f},
            {param::RETRIGG_VCA1, 0.7f}});
    applier.setParameter(param::TEMPS_RELEASE_VCA1, 1.0f);
    const ModuleMessage& m = onlyCommand(2);
    // The time curve is far from linear: 0.25 gives 13, 0.5 gives 195 and 1.0 gives 70000.
    EXPECT_FLOAT_EQ(m.envAttackTime, 13.0f);
    EXPECT_FLOAT_EQ(m.envSlopeTime, 195.0f);
    EXPECT_FLOAT_EQ(m.envDecayTime, 0.0f);
    EXPECT_FLOAT_EQ(m.envReleaseTime, 70000.0f);
    EXPECT_FLOAT_EQ(m.envSlopeLevel, 0.3f);
    EXPECT_FLOAT_EQ(m.envSustainLevel, 0.8f);
    EXPECT_EQ(m.envLoopSwitch, 1);
    EXPECT_EQ(m.envRetrigger, 1);
    EXPECT_EQ(m.envMode, 1);
    // The selector marks the hold and needs a release of exactly 1.0: at 0.9999 it is already 0.
    EXPECT_EQ(m.selector, 1);

    engine.clear();
    applier.setParameter(param::TEMPS_RELEASE_VCA1, 0.9999f);
    EXPECT_EQ(onlyCommand(2).selector, 0);
}

TEST_F(ApplyTest, AuxEnvelopePinsItsSlopeBeforeSending) {
    applier.setParameter(param::TEMPS_SLOP_AUX1, 0.7f);  // slope time of AUX 1
    // The 0.7 just received does not survive. The slope time is set to 0 and its level to 1 in the
    // record itself, so that the command and any later read of the record agree.
    EXPECT_FLOAT_EQ(record.value(param::TEMPS_SLOP_AUX1), 0.0f);
    EXPECT_FLOAT_EQ(record.value(param::NIVEAU_SLOP_AUX1), 1.0f);
    const ModuleMessage& m = onlyCommand(4);
    EXPECT_FLOAT_EQ(m.envSlopeTime, 0.0f);
    EXPECT_FLOAT_EQ(m.envSlopeLevel, 1.0f);
    EXPECT_FLOAT_EQ(m.envSpare1, 1.0f);
}

// ---- Filters ----

TEST_F(ApplyTest, FilterTypeFollowsModelAndType) {
    struct Case {
        float select;
        float type;
        int32_t filterType;
    };
    // At a select value of 0.1 the type knob picks one of seven filters, in no numeric order. At
    // 0.3 and 0.5 the rows give types 12 and 13, and at 0.8 the knob chooses between 15 and 14.
    const Case cases[] = {{0.1f, 0.0f, 6},  {0.1f, 0.15f, 7}, {0.1f, 0.3f, 10}, {0.1f, 0.45f, 5},
                          {0.1f, 0.6f, 9},  {0.1f, 0.75f, 8}, {0.1f, 0.9f, 4},  {0.3f, 0.9f, 12},
                          {0.5f, 0.9f, 13}, {0.8f, 0.3f, 15}, {0.8f, 0.5f, 14}};
    for (const Case& c : cases) {
        preset({{param::SELECT_FILTRE1, c.select}});
        engine.clear();
        applier.setParameter(param::TYPE_FILTRE1, c.type);
        EXPECT_EQ(onlyCommand(17).filterType, c.filterType) << c.select << " " << c.type;
    }
}

TEST_F(ApplyTest, FilterAmountsIncludeTheUnnamedFourth) {
    // Amounts run from -1 to 1 as 2 * value - 1, so 1.0 gives 1, 0.5 gives 0 and 0.0 gives -1. The
    // fourth has no name in param, so its id comes from a table indexed from 0, where 1 is filter
    // 2.
    preset({{param::AMOUNT_FM1_FILTRE2, 1.0f},
            {param::AMOUNT_FM2_FILTRE2, 0.0f},
            {param::AMOUNT_FM3_FILTRE2, 0.5f},
            {kFilterFourthAmount[1], 1.0f}});
    applier.setParameter(param::AMOUNT_RES_FILTRE2, 0.0f);  // filter 2 resonance amount
    const ModuleMessage& m = onlyCommand(43);
    EXPECT_FLOAT_EQ(m.modAmount1, 1.0f);
    EXPECT_FLOAT_EQ(m.modAmount2, -1.0f);
    EXPECT_FLOAT_EQ(m.modAmount3, 0.0f);
    EXPECT_FLOAT_EQ(m.modAmount4, 1.0f);
    EXPECT_FLOAT_EQ(m.modAmount5, -1.0f);
}

// ---- Oscillators ----

TEST_F(ApplyTest, OscillatorTuneUsesTheWideCurveOnlyInTheLowestRange) {
    // The tune value stays at 0.9 throughout. Only the range moves, from step 0 to step 1, and
    // that alone changes the curve used to send the tune.
    preset({{param::TUNE_OSC1, 0.9f}});
    applier.setParameter(param::RANGE_OSC1, 0.1f);
    EXPECT_EQ(onlyCommand(16).range, 0);
    EXPECT_FLOAT_EQ(commands()[0].message.amount, curveWideTune(0.9f));
    engine.clear();
    applier.setParameter(param::RANGE_OSC1, 0.2f);
    EXPECT_EQ(onlyCommand(16).range, 1);
    EXPECT_FLOAT_EQ(commands()[0].message.amount, curveFineTune(0.9f));
}

TEST_F(ApplyTest, FixedPitchKeepsThePreviousKeyboardChoice) {
    applier.setParameter(param::CHOIX_KEYB_OSC1, 0.9f);  // follower position 5 -> choice 4
    EXPECT_EQ(commands().back().message.keyboardChoice, 4);
    engine.clear();
    // Position 0 means a fixed pitch and switches following off. The command then leaves
    // keyboardChoice as it was, so the 4 from the earlier command is still there.
    applier.setParameter(param::CHOIX_KEYB_OSC1, 0.1f);
    EXPECT_EQ(onlyCommand(16).keyboardFollowOn, 0);
    EXPECT_EQ(commands()[0].message.keyboardChoice, 4);
    engine.clear();
    // Position 1 is the first follower, sent as choice 0: the choice is the position less one.
    applier.setParameter(param::CHOIX_KEYB_OSC1, 0.2f);
    EXPECT_EQ(onlyCommand(16).keyboardFollowOn, 1);
    EXPECT_EQ(commands()[0].message.keyboardChoice, 0);
}

TEST_F(ApplyTest, OscillatorCommandsAddressTheirOscillator) {
    // Id 159 is only stored here and shows up at the end as modAmount2 of command 47.
    preset({{150 + 9, 1.0f}});
    applier.setParameter(param::WIDTH_OSC9, 0.45f);  // oscillator 9 width
    const ModuleMessage& m = onlyCommand(16);
    // Module indices count from 0, so oscillator 9 is sent as 8.
    EXPECT_EQ(m.moduleIndex, 8);
    EXPECT_FLOAT_EQ(m.oscWidth, curvePulseWidth(0.45f));
    EXPECT_EQ(m.oscSync, 2);  // sync switch on below one half
    engine.clear();
    applier.setParameter(param::AMOUNT_PWM1_OSC9, 0.0f);  // oscillator 9 PWM 1 amount
    EXPECT_EQ(onlyCommand(47).moduleIndex, 8);
    EXPECT_FLOAT_EQ(commands()[0].message.modAmount2, 1.0f);
}

TEST_F(ApplyTest, TableCellsStayInsideTheUnitRange) {
    // Whatever a record prepared by hand holds (setParameter holds values itself).
    preset({{param::FREQ_OSC1, 7.5f},
            {param::ACCORD_OSC1, std::numeric_limits<float>::quiet_NaN()},
            {param::COARSE_BENDER_OSC, -4.0f}});
    applier.setParameter(param::TUNE_OSC1, 0.5f);
    applier.setParameter(param::COARSE_BENDER_FILTRE, 0.5f);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_FLOAT_EQ(cmds[0].message.oscFrequency, 1.0f);
    // NaN becomes 0 here, unlike in setParameter, where it is replaced by the parameter's default.
    EXPECT_FLOAT_EQ(cmds[0].message.oscChord, 0.0f);
    EXPECT_FLOAT_EQ(cmds[1].message.bendRangeOsc, 0.0f);
}

// ---- Modulation sources ----

TEST_F(ApplyTest, LfoRateFollowsItsSyncMode) {
    host.tempo = 96.0;
    preset({{param::RATE_LFO1, 0.5f}});
    struct Case {
        float sync;
        float rate;
        int32_t tempoSync;
        float tempo;
    };
    // The sync knob has three positions: slow, with the rate multiplied by 0.05, then the plain
    // rate, then tempo sync. The host's 96 is sent only in the last; the others carry a fixed 120.
    const Case cases[] = {{0.2f, curveLfoRate(0.5f) * 0.05f, 0, 120.0f},
                          {0.5f, curveLfoRate(0.5f), 0, 120.0f},
                          {0.9f, curveLfoRate(0.5f), 1, 96.0f}};
    for (const Case& c : cases) {
        engine.clear();
        applier.setParameter(param::SYNC_TEMPO_LFO1, c.sync);
        const ModuleMessage& m = onlyCommand(83);
        EXPECT_FLOAT_EQ(m.rate, c.rate) << c.sync;
        EXPECT_EQ(m.tempoSync, c.tempoSync);
        EXPECT_FLOAT_EQ(m.tempo, c.tempo);
    }
    EXPECT_EQ(commands()[0].message.tempoRatio1, 2);  // 0.5 is the bin of twice the tempo
}

TEST_F(ApplyTest, SequencerStepDecodesWaitNextTieAndRepeat) {
    // The three outputs become 1, -1 and 0.5 by 2 * value - 1. Tie is on below one half, so 0.2
    // gives 1, while the repeat value 0.8 gives 0.
    preset({{param::SORTIE1_PAS2_SEQUENCEUR, 1.0f},
            {param::SORTIE2_PAS2_SEQUENCEUR, 0.0f},
            {param::SORTIE3_PAS2_SEQUENCEUR, 0.75f},
            {param::ATTENTE_PAS2_SEQUENCEUR, 1.0f},
            {param::LIAISON_PAS2_SEQUENCEUR, 0.2f},
            {param::REPET_PAS2_SEQUENCEUR, 0.8f}});
    struct Case {
        float next;
        int32_t seqNext;
    };
    // The next step may be none: 0.05 gives -1, 0.1 gives the first step, 0, and 0.95 gives 8, as
    // a count of whole tenths less one would.
    for (const Case& c : {Case{0.05f, -1}, Case{0.1f, 0}, Case{0.95f, 8}}) {
        engine.clear();
        applier.setParameter(param::SUIVANT_PAS2_SEQUENCEUR, c.next);  // next step of step 2
        const ModuleMessage& m = onlyCommand(85);
        EXPECT_EQ(m.seqIndex, 1);
        EXPECT_EQ(m.seqNext, c.seqNext) << c.next;
        EXPECT_FLOAT_EQ(m.seqValue1, 1.0f);
        EXPECT_FLOAT_EQ(m.seqValue2, -1.0f);
        EXPECT_FLOAT_EQ(m.seqValue3, 0.5f);
        EXPECT_EQ(m.seqWait, 8);
        EXPECT_EQ(m.seqTie, 1);
        EXPECT_EQ(m.seqRepeat, 0);
    }
}

TEST_F(ApplyTest, KeyboardFollowerSwitchesSplitInThirds) {
    preset({{param::SEUIL_SUIVIT1, 0.5f}, {param::PIVOT_SUIVIT1, 1.0f}});
    for (int k = 0; k < 4; ++k) {
        engine.clear();
        // 0.4 lies in the middle third, sent as 2. The second command carries both switches,
        // because each change sends the whole follower again.
        applier.setParameter(param::PORTAMENTO_SUIVIT(k + 1), 0.4f);
        applier.setParameter(param::PITCH_BEND_SUIVIT(k + 1), 0.4f);
        const auto cmds = commands();
        ASSERT_EQ(cmds.size(), 2u);
        EXPECT_EQ(cmds[1].code, nthModuleCode(ModuleCode::KeyFollower1, k));
        EXPECT_EQ(cmds[1].message.followGlide, 2);
        EXPECT_EQ(cmds[1].message.followBend, 2);
    }
    // The list was cleared at the start of the last pass, so only the commands of follower 4 are
    // left. The preset above touched follower 1 alone.
    EXPECT_EQ(commands()[0].message.followThreshold, 0);  // follower 4's own threshold is 0
    engine.clear();
    applier.setParameter(param::PENTE_SUIVIT1, 0.0f);
    EXPECT_EQ(onlyCommand(27).followThreshold, 64);  // trunc(0.5 * 127 + 0.5)
    EXPECT_EQ(commands()[0].message.followPivot, 127);
}

TEST_F(ApplyTest, EnvelopeFollowerShortModeTakesATenthOfItsTime) {
    preset({{param::SUIVEUR1_TEMPS, 1.0f}});
    // A mode of 0.2 selects the short range, selector 0. At full time the long range would give
    // ten times the 30 checked below.
    applier.setParameter(param::SUIVEUR1_MODE, 0.2f);
    const ModuleMessage& m = onlyCommand(114);
    EXPECT_EQ(m.selector, 0);
    EXPECT_FLOAT_EQ(m.envAttackTime, 30.0f);
}

TEST_F(ApplyTest, FrequencyShifterRangeScalesTheShift) {
    // Only the frequency is applied. The range step comes from the record, and the rate of 25
    // depends on both.
    preset({{param::BODSHIFT_RANGE, 0.5f}});
    applier.setParameter(param::BODSHIFT_FREQ, 0.75f);
    const ModuleMessage& m = onlyCommand(130);
    EXPECT_EQ(m.range, 3);
    EXPECT_FLOAT_EQ(m.rate, 25.0f);
}

TEST_F(ApplyTest, VowelChangeToldTheEditorTheStoredBands) {
    // Each band holds its own id as its value, so a notification shows which cell it was read
    // from. These numbers exceed 1, so they are stored directly.
    for (ParameterId id = 318; id <= 329; ++id) record.setValue(id, static_cast<float>(id));
    applier.setParameter(param::FORMANT_VOYELLE, 0.4f);
    const ModuleMessage& m = onlyCommand(137);
    EXPECT_FLOAT_EQ(m.filterResonanceRaw, 0.4f);
    EXPECT_EQ(m.selector, 1);
    // The twelve stored values go out in steps of three, 318, 321, 324, 327 and then from 319 and
    // 320, before the vowel id itself. The editor therefore has the bands when it hears of the new
    // vowel.
    const ParameterId order[] = {318, 321, 324, 327, 319, 322, 325, 328, 320, 323, 326, 329, 316};
    ASSERT_EQ(host.notified.size(), 13u);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(host.notified[i].first, order[i]) << i;
    EXPECT_FLOAT_EQ(host.notified[0].second, 318.0f);
}

// ---- VCAs, buses and mixer ----

TEST_F(ApplyTest, PansSendRightThenLeft) {
    // The first pan is applied and forgotten, but its 0.3 stays in the record: moving the second
    // pan must send the gains of both buses again.
    applier.setParameter(param::ROUTAGE_PAN_VCA1, 0.3f);
    engine.clear();
    applier.setParameter(param::ROUTAGE_PAN_VCA2, 0.8f);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(static_cast<int>(cmds[0].code), 61);
    // The right gain is the pan value and the left gain is one minus it: 0.3 gives 0.3 and 0.7.
    EXPECT_FLOAT_EQ(cmds[0].message.bus1Gain, 0.3f);
    EXPECT_FLOAT_EQ(cmds[0].message.bus2Gain, 0.8f);
    EXPECT_EQ(static_cast<int>(cmds[1].code), 60);
    EXPECT_FLOAT_EQ(cmds[1].message.bus1Gain, 0.7f);
    // 1 - 0.8f is not exactly 0.2f in float arithmetic, so a small tolerance is allowed.
    EXPECT_NEAR(cmds[1].message.bus2Gain, 0.2f, 1e-7f);
}

TEST_F(ApplyTest, BankVolumeJoinsTheLevelOfBusesWhoseBankIsOn) {
    preset({{param::RES_VCA1, 0.0f},
            {param::RES_VCA2, 1.0f},
            {param::VOLUME_VCA1, 0.9f},
            {param::CLIP_VCA1, 0.2f}});
    // Bus 1 has its bank on at 0.0 and bus 2 has it off at 1.0, so only bus 1 gets a new level.
    applier.setParameter(param::RES_VOLUME, 0.5f);
    const ModuleMessage& m = onlyCommand(66);
    // Both levels are in decibels, so adding them multiplies the two gains.
    EXPECT_FLOAT_EQ(m.vcaLevel, curveLevelDb(0.9f) + curveLevelDb(0.5f));
    EXPECT_EQ(m.option, 1);

    engine.clear();
    // With both banks off, the bank volume belongs to no bus, and changing it sends nothing.
    preset({{param::RES_VCA1, 1.0f}});
    applier.setParameter(param::RES_VOLUME, 0.6f);
    EXPECT_TRUE(engine.events().empty());
}

TEST_F(ApplyTest, OneBandGainSendsThirtyCommands) {
    preset({{param::RES_VCA1, 0.0f},
            {param::RES_VCA2, 0.9f},
            {param::RES_VOLUME, 0.5f},
            {param::VOLUME_VCA1, 0.5f},
            {param::VOLUME_VCA2, 0.5f},
            {param::RES_QUAL_BANDE1, 0.25f},
            {param::RES_QUAL_BANDE14, 0.75f}});
    applier.setParameter(param::RES_GAIN_BANDE8, 0.8f);  // band 8
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 30u);
    for (int bus = 0; bus < 2; ++bus)
        for (int band = 0; band < 14; ++band) {
            // The commands lie bus by bus, with 14 bands in each, so band 8 of bus 2 is entry 14 *
            // 1 + 7 = 21.
            const ModuleMessage& m = cmds[14 * bus + band].message;
            EXPECT_EQ(cmds[14 * bus + band].code, nthModuleCode(ModuleCode::FilterBank1Band, bus));
            EXPECT_EQ(m.moduleIndex, band);
            EXPECT_EQ(m.busSwitch, bus == 0 ? 1 : 0);
            // The unset bands are stored as 0, which means -60 dB, not flat. Band 8 at 0.8 gives 6
            // dB.
            EXPECT_FLOAT_EQ(m.bandGainDb, band == 7 ? 6.0f : -60.0f);
        }
    // Entries 0 and 13 are the first and last band of bus 1, each with its own width parameter.
    EXPECT_FLOAT_EQ(cmds[0].message.bandQ, 0.25f);
    EXPECT_FLOAT_EQ(cmds[13].message.bandQ, 0.75f);
    EXPECT_EQ(static_cast<int>(cmds[28].code), 66);
    // Bus 1 adds the bank volume to its own level, and both are 0.5, hence the factor of 2. Bus 2
    // has its bank off and sends only its own level.
    EXPECT_FLOAT_EQ(cmds[28].message.vcaLevel, 2.0f * curveLevelDb(0.5f));
    EXPECT_EQ(static_cast<int>(cmds[29].code), 67);
    EXPECT_FLOAT_EQ(cmds[29].message.vcaLevel, curveLevelDb(0.5f));
}

TEST_F(ApplyTest, MixerChannelSendsLevelAmThenLink) {
    preset({{param::GAIN6_SUPERMIXE, 1.0f},
            {param::GAIN_AM6_SUPERMIXE, 1.0f},
            {param::CLIP6_SUPERMIXE, 0.0f},
            {param::INV6_SUPERMIXE, 0.9f},
            {param::LINK6_SUPERMIXE, 0.1f}});
    applier.setParameter(param::GAIN6_SUPERMIXE, 1.0f);  // channel 6
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].message.channelIndex, 5);
    // Full gain is 12 dB. The clip at 0.0 reads as on, option 1, while the inversion at 0.9 reads
    // as off, selector 0.
    EXPECT_FLOAT_EQ(cmds[0].message.level, 12.0f);
    EXPECT_EQ(cmds[0].message.option, 1);
    EXPECT_EQ(cmds[0].message.selector, 0);
    EXPECT_FLOAT_EQ(cmds[1].message.level, 1.0f);
    EXPECT_EQ(cmds[2].message.option, 1);

    engine.clear();
    applier.setParameter(param::GAIN1_SUPERMIXE, 0.5f);  // channel 1 has no link
    // A zero in the record would read as linked, but the first channel has no channel before it,
    // so its link is sent as 0.
    EXPECT_EQ(commands()[2].message.option, 0);
}

// ---- Bus effects ----

TEST_F(ApplyTest, DelayGetsTheLongTimesAndEachBusItsSwitch) {
    host.tempo = 140.0;
    preset({{param::DELAI_FREQ0, 0.9f},
            {param::DELAI_FREQ1, 0.05f},
            {param::DELAI_DRY, 1.0f},
            {param::DELAI_VCA1, 0.0f},
            {param::DELAI_VCA2, 1.0f},
            {param::DELAI_SYNC_TEMPO, 1.0f}});
    applier.setParameter(param::DELAI_WET, 0.5f);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    // Between 0.8 and 1 the time rises from 2,000 to 5,000 ms, so 0.9 lies half way at 3,500. Near
    // the bottom, 0.05 is half of the 100 ms reached at 0.1.
    EXPECT_FLOAT_EQ(cmds[0].message.delayTime1, 3500.0f);  // 0..5,000 ms
    EXPECT_FLOAT_EQ(cmds[0].message.delayTime2, 50.0f);
    EXPECT_FLOAT_EQ(cmds[0].message.dryDb, 12.0f);
    EXPECT_FLOAT_EQ(cmds[0].message.wetDb, -12.0f);
    EXPECT_EQ(cmds[0].message.busSwitch, 1);
    EXPECT_EQ(cmds[1].message.busSwitch, 0);
    // Sync is off at 1.0, so the host's 140 is ignored and the fixed 120 goes out.
    EXPECT_EQ(cmds[0].message.tempoSync, 0);
    EXPECT_FLOAT_EQ(cmds[0].message.tempo, 120.0f);

    engine.clear();
    // With sync on, the same two time knobs also choose the tempo ratios: 0.9 gives 8 and 0.05
    // gives -8.
    applier.setParameter(param::DELAI_SYNC_TEMPO, 0.0f);
    EXPECT_EQ(commands()[0].message.tempoSync, 1);
    EXPECT_FLOAT_EQ(commands()[0].message.tempo, 140.0f);
    EXPECT_EQ(commands()[0].message.tempoRatio1, 8);
    EXPECT_EQ(commands()[0].message.tempoRatio2, -8);
}

TEST_F(ApplyTest, SharedDryLevelGoesToTheChosenEffect) {
    // The select switch decides who receives the dry level: 0.9 sends it to the phaser with
    // command 131, and 0.1 further down to the chorus with 81 and 82. The type at 0.7 gives 12
    // stages.
    preset({{param::CHORUS_PHASER_SELECT, 0.9f}, {param::PHASER_TYPE, 0.7f}});
    applier.setParameter(param::CHORUS_DRY, 1.0f);
    auto cmds = commands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(static_cast<int>(cmds[0].code), 131);
    EXPECT_EQ(cmds[0].message.modFxStages, 12);
    EXPECT_FLOAT_EQ(cmds[0].message.dryDb, 12.0f);
    engine.clear();
    preset({{param::CHORUS_PHASER_SELECT, 0.1f}});
    applier.setParameter(param::CHORUS_DRY, 1.0f);
    EXPECT_EQ(engine.codes(), (std::vector<int32_t>{81, 82}));
}

// ---- Global settings ----

TEST_F(ApplyTest, VoiceCountStepsStayWithinOneToThirtyTwo) {
    struct Case {
        float value;
        int32_t voices;
    };
    // The steps are uneven: half the knob gives 8 voices, 0.85 gives 12, and only the very top
    // gives 32. Values outside 0..1 act like the nearer end, and NaN gives one voice, so the count
    // never reaches 0.
    const Case cases[] = {{0.0f, 1},  {0.5f, 8},   {0.9f, 16},
                          {1.0f, 32}, {0.85f, 12}, {-0.2f, 1},
                          {-5.0f, 1}, {1.5f, 32},  {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const Case& c : cases) {
        engine.clear();
        applier.setParameter(param::CHOIX_NBR_POLYPHONIE, c.value);
        EXPECT_EQ(onlyCommand(101).voiceCount, c.voices) << c.value;
    }
}

TEST_F(ApplyTest, PlayModeOrdersDetuneSpreadAndMode) {
    preset({{param::DETUNE_VOIES, 0.6f}});
    struct Case {
        float mode;
        std::vector<int32_t> codes;
        int32_t playMode;
    };
    // 0.3333333f is the float just below 1.0f / 3.0f, so the first two rows sit on either side of
    // the border and show that one third itself already belongs to the second mode.
    const Case cases[] = {
        {0.3333333f, {128, 121, 24}, 0}, {1.0f / 3.0f, {121, 128, 24}, 1}, {0.9f, {121, 128, 24}, 2}};
    for (const Case& c : cases) {
        engine.clear();
        applier.setParameter(param::POLYPHONIE, c.mode);
        const auto cmds = commands();
        ASSERT_EQ(engine.codes(), c.codes) << c.mode;
        // The detune amount goes with whichever command comes first, 128 in mode 0 and 121 in the
        // others. The second command gets a fixed 0.1, which resets the spread that the mode does
        // not use.
        EXPECT_FLOAT_EQ(cmds[0].message.amount, 0.6f);
        EXPECT_FLOAT_EQ(cmds[1].message.amount, 0.1f);
        EXPECT_EQ(cmds[2].message.playMode, c.playMode);
    }
    engine.clear();
    // The mode is still 0.9 from the last row, hence this order without a closing 24.
    applier.setParameter(param::DETUNE_VOIES, 0.2f);  // detune alone does not change the mode
    EXPECT_EQ(engine.codes(), (std::vector<int32_t>{121, 128}));
}

TEST_F(ApplyTest, GlideBendAndMasterCells) {
    preset({{param::LEGATO, 0.2f}, {param::RETRIGG, 0.7f}, {param::PORTAMENTO_ON, 0.6f}});
    applier.setParameter(param::PORTAMENTO, 0.25f);
    // g refers to the fixture's single stored message, so its cells must be checked before the
    // next onlyCommand call replaces them.
    const ModuleMessage& g = onlyCommand(31);
    EXPECT_EQ(g.glideEveryNote, 1);
    EXPECT_EQ(g.legatoKeepsGate, 1);
    EXPECT_EQ(g.busSwitch, 1);
    EXPECT_EQ(g.selector, 0);
    EXPECT_FLOAT_EQ(g.glideTime, 13.0f);

    engine.clear();
    applier.setParameter(param::COARSE_BENDER_FILTRE, 1.0f);
    EXPECT_FLOAT_EQ(onlyCommand(34).bendRangeFilter, 16.0f);

    engine.clear();
    preset({{param::TUNE_GENERAL, 1.0f}});
    applier.setParameter(param::VOLUME_GENERAL, 0.5f);
    // The middle of the master volume is 0 dB, while the tune stored above travels in the same
    // command.
    EXPECT_FLOAT_EQ(onlyCommand(136).level, 0.0f);
    EXPECT_FLOAT_EQ(commands()[0].message.amount, curveFineTune(1.0f));

    engine.clear();
    applier.setParameter(kPitchBendWheel, 0.25f);
    // The wheel is centred at 0.5 and sent as 2 * value - 1, so 0.25 gives -0.5.
    EXPECT_FLOAT_EQ(onlyCommand(36).pitchBend, -0.5f);
}

TEST_F(ApplyTest, SampleHoldSendsRateGlideTriggerAndAFixedFmDepth) {
    // The command must write its own FM depth of 1.0. If it left the cell alone, the message would
    // carry this -0.7 on to the module.
    message.modAmount1 = -0.7f;  // left by an earlier command
    preset({{param::SAMPLE2_GLIDE, 0.25f}, {param::SAMPLE2_TRIGG, 0.2f}});
    applier.setParameter(param::SAMPLE2_RATE, 0.3f);
    const ModuleMessage& m = onlyCommand(119);
    EXPECT_FLOAT_EQ(m.rate, 10.0f);
    EXPECT_FLOAT_EQ(m.glideTime, 13.0f);
    EXPECT_EQ(m.option, 1);
    EXPECT_FLOAT_EQ(m.modAmount1, 1.0f);
}

// The message is never cleared: a command leaves the cells it does not read.
TEST_F(ApplyTest, CommandsLeaveOtherCellsAlone) {
    // These marks would be lost if any of the three commands below, an envelope, the filter bank
    // or the chorus, cleared the message before filling it.
    message.note = 61;
    message.velocity = 99;
    message.aftertouch = 0.3f;
    applier.setParameter(param::TEMPS_RELEASE_VCA1, 0.5f);
    applier.setParameter(param::RES_GAIN_BANDE8, 0.5f);
    applier.setParameter(param::CHORUS_PROF, 0.5f);
    EXPECT_EQ(message.note, 61);
    EXPECT_EQ(message.velocity, 99);
    EXPECT_FLOAT_EQ(message.aftertouch, 0.3f);
}

}  // namespace
}  // namespace ostinar::testing
