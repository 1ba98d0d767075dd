// The setParameter frame: storing, the editor notification, the composite driver
// controls, the filter-bank reset command, the preset selectors and the
// sequencer buttons with their latch.

#include "apply_fixture.h"

#include <cmath>
#include <limits>

#include "plugin/params/curves.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::testing {
namespace {

using Kind = RecordingCommandSink::Kind;

TEST_F(ApplyTest, StoredIdIsWrittenSentAndThenToldToTheEditor) {
    applier.setParameter(param::FREQ_FILTRE1, 0.3f);  // filter 1 cutoff
    EXPECT_FLOAT_EQ(record.value(param::FREQ_FILTRE1), 0.3f);
    const ModuleMessage& m = onlyCommand(17);
    EXPECT_FLOAT_EQ(m.filterCutoff, curveCutoff(0.3f));
    ASSERT_EQ(host.notified.size(), 1u);
    EXPECT_EQ(host.notified[0], std::make_pair(ParameterId{40}, 0.3f));
}

// Finite values go to the nearer end of 0..1, while infinities and NaN take the parameter's
// default instead of an end. The command and the notification are made from the held value, so the
// record, the engine and the editor agree.
TEST_F(ApplyTest, ValuesAreHeldToTheirRangeBeforeTheyAreStored) {
    struct Case {
        float value;
        float stored;  // the cutoff's default is 0.7
    };
    const Case cases[] = {{1.1f, 1.0f},
                          {2.0f, 1.0f},
                          {-1.0f, 0.0f},
                          {1.0e9f, 1.0f},
                          {-1.0e9f, 0.0f},
                          {std::numeric_limits<float>::infinity(), 0.7f},
                          {-std::numeric_limits<float>::infinity(), 0.7f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.7f},
                          {0.25f, 0.25f}};
    for (const Case& c : cases) {
        // Both lists are emptied for each case, since onlyCommand and the size check below expect
        // exactly one entry.
        engine.clear();
        host.notified.clear();
        applier.setParameter(param::FREQ_FILTRE1, c.value);
        EXPECT_FLOAT_EQ(record.value(param::FREQ_FILTRE1), c.stored) << c.value;
        EXPECT_FLOAT_EQ(onlyCommand(17).filterCutoff, curveCutoff(c.stored)) << c.value;
        ASSERT_EQ(host.notified.size(), 1u);
        EXPECT_FLOAT_EQ(host.notified[0].second, c.stored) << "the editor shows what is stored";
    }
}

TEST_F(ApplyTest, RackSlotsHoldAModuleOfTheirRackOrNone) {
    struct Case {
        ParameterId id;
        float value;
        float stored;
    };
    // A value past the rack's last module becomes -1, an empty slot, not the nearest module: slot
    // 412 accepts 5 but turns 6 into -1. Fractions are stored as they come, so 2.5 and -0.5 stay.
    // NaN and infinity give the slot's own default, 6 for slot 420 and 1 for slot 413.
    const Case cases[] = {{412, 5.0f, 5.0f},
                          {412, 6.0f, -1.0f},
                          {415, 2.5f, 2.5f},
                          {416, 14.0f, 14.0f},
                          {423, 15.0f, -1.0f},
                          {420, -0.5f, -0.5f},
                          {420, -1.5f, -1.0f},
                          {412, 1.0e9f, -1.0f},
                          {420, std::numeric_limits<float>::quiet_NaN(), 6.0f},
                          {413, std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        applier.setParameter(c.id, c.value);
        EXPECT_FLOAT_EQ(record.value(c.id), c.stored) << c.id << " " << c.value;
    }
}

TEST_F(ApplyTest, IdsOutsideTheStoredRangeOnlyReachTheEditor) {
    // 799 is the first id past the stored range, and -5 would index before the record. The value
    // reaches the editor just as it was received.
    for (ParameterId id : {-5, 799, 990, 991, 992, 1029, 2000, 100000}) {
        applier.setParameter(id, 0.7f);
        EXPECT_TRUE(engine.events().empty()) << id;
        ASSERT_FALSE(host.notified.empty());
        EXPECT_EQ(host.notified.back(), std::make_pair(id, 0.7f));
    }
}

TEST_F(ApplyTest, StoredOnlyIdsSendNothing) {
    // These ids are kept for the record and the editor alone, so a change to one must not disturb
    // the engine.
    for (ParameterId id : {412, 418, 423, 465, 466, 467, 523}) {
        applier.setParameter(id, 0.6f);
        EXPECT_FLOAT_EQ(record.value(id), 0.6f) << id;
    }
    EXPECT_TRUE(engine.events().empty());
    EXPECT_EQ(host.notified.size(), 7u);
}

TEST_F(ApplyTest, CompositeFrequencySetsTheDriversThreeOscillators) {
    // Offset 2 of the first driver is id 932. It lies outside the stored range, so the value lives
    // only in the three member parameters, which are set as ordinary changes and each send their
    // own command.
    applier.setParameter(kDriverControlBase[0] + 2, 0.25f);
    for (ParameterId id : {63, 74, 85}) EXPECT_FLOAT_EQ(record.value(id), 0.25f);
    const auto cmds = commands();
    ASSERT_EQ(cmds.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<int>(cmds[i].code), 16);
        EXPECT_EQ(cmds[i].message.moduleIndex, i);
        EXPECT_FLOAT_EQ(cmds[i].message.oscFrequency, 0.25f);
    }
    // The members are reported first and the composite last, which shows that each member went
    // through its own full setParameter.
    const std::vector<std::pair<ParameterId, float>> told = {
        {63, 0.25f}, {74, 0.25f}, {85, 0.25f}, {932, 0.25f}};
    EXPECT_EQ(host.notified, told);
}

TEST_F(ApplyTest, EveryCompositeOffsetReachesItsMembersInEachDriver) {
    // offset -> member ids of oscillators 1, 2, 3 of driver 1 (the other drivers
    // are the same parameters 3 and 6 oscillators on).
    struct Case {
        int offset;
        ParameterId members[3];
    };
    // Within a driver, the ids of neighbouring oscillators lie 11 apart for knobs, 3 for choices
    // and 8 for cables.
    const Case cases[] = {{0, {496, 499, 502}}, {1, {497, 500, 503}}, {2, {63, 74, 85}},
                          {3, {498, 501, 504}}, {4, {61, 72, 83}},    {5, {593, 601, 609}},
                          {6, {594, 602, 610}}, {7, {588, 596, 604}}, {8, {589, 597, 605}},
                          {9, {590, 598, 606}}, {10, {65, 76, 87}},   {11, {66, 77, 88}},
                          {12, {67, 78, 89}},   {13, {70, 81, 92}},   {14, {71, 82, 93}}};
    for (int driver = 0; driver < 3; ++driver) {
        for (const Case& c : cases) {
            host.notified.clear();
            const ParameterId composite = kDriverControlBase[driver] + c.offset;
            applier.setParameter(composite, 1.0f);  // a full knob, and output jack 1 for a cable
            ASSERT_EQ(host.notified.size(), 4u) << composite;
            for (int k = 0; k < 3; ++k) {
                // Three oscillators on: 24 cable ids, 9 choice ids (3 each), 33 knob ids (11 each).
                const ParameterId first = c.members[k];
                // Three times the spacing between oscillators leads to the next driver. Offsets 5
                // to 9 are tested first because cable ids are also above 496 and would otherwise
                // be taken for choices. For example, offset 7 in the third driver starts at 588 +
                // 24 * 2 = 636.
                const int shift = c.offset >= 5 && c.offset <= 9 ? 24 : (first >= 496 ? 9 : 33);
                const ParameterId member = first + shift * driver;
                EXPECT_EQ(host.notified[k].first, member) << composite;
                EXPECT_FLOAT_EQ(record.value(member), 1.0f) << member;
            }
            EXPECT_EQ(host.notified[3].first, composite);
        }
    }
}

TEST_F(ApplyTest, CableCompositePlugsTheSameOutputIntoThreeOscillatorsAndUnplugsThem) {
    applier.setParameter(kDriverControlBase[0] + 7,
                         12.0f);  // FM 1 inputs of oscillators 1..3 (inputs 0, 8, 16)
    for (int32_t in : {0, 8, 16}) EXPECT_EQ(engine.getInputConnection(in), 12);
    applier.setParameter(kDriverControlBase[0] + 7, -1.0f);
    for (int32_t in : {0, 8, 16}) EXPECT_EQ(engine.getInputConnection(in), -1);
    // Cables travel as Connect and Unplug events, so the list of command codes stays empty.
    EXPECT_TRUE(engine.codes().empty());
}

TEST_F(ApplyTest, FilterBankResetRunsOnlyAboveOneHalf) {
    // Exactly 0.5 does not trigger the reset: the editor still hears the id, but nothing is sent.
    applier.setParameter(kResetFilterBankCommand, 0.5f);
    EXPECT_TRUE(engine.events().empty());
    ASSERT_EQ(host.notified.size(), 1u);

    host.notified.clear();
    // These values differ from what the reset writes, so the checks below cannot pass on what was
    // already stored.
    preset({{param::RES_GAIN_BANDE8, 0.9f}, {param::RES_VCA1, 0.0f}, {param::RES_VOLUME, 0.1f}});
    applier.setParameter(kResetFilterBankCommand, 0.75f);
    // 31 ordinary changes, then the command id itself.
    ASSERT_EQ(host.notified.size(), 32u);
    // The first, the 31st and the last entry pin the order: id 163 opens, id 353 closes the
    // ordinary changes, and the command id follows with the value received.
    EXPECT_EQ(host.notified.front(), std::make_pair(ParameterId{163}, 0.5f));
    EXPECT_EQ(host.notified[30], std::make_pair(ParameterId{353}, 1.0f));
    EXPECT_EQ(host.notified.back(), std::make_pair(kResetFilterBankCommand, 0.75f));
    for (ParameterId id = 163; id <= 189; ++id) EXPECT_FLOAT_EQ(record.value(id), 0.5f) << id;
    EXPECT_FLOAT_EQ(record.value(param::RES_QUAL_BANDE1), 0.5f);
    EXPECT_FLOAT_EQ(record.value(param::RES_QUAL_BANDE14), 0.5f);
    EXPECT_FLOAT_EQ(record.value(param::RES_VCA1), 1.0f);
    EXPECT_FLOAT_EQ(record.value(param::RES_VCA2), 1.0f);
    // The last band command leaves both banks off with flat bands.
    const auto cmds = commands();
    // A stored band gain of 0.5 means 0 dB, and a bank switch at 1.0 means off, hence busSwitch 0.
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(static_cast<int>(cmds.back().code), 67);
    EXPECT_FLOAT_EQ(cmds.back().message.bandGainDb, 0.0f);
    EXPECT_EQ(cmds.back().message.busSwitch, 0);
}

// ---- Preset selectors ----

TEST_F(ApplyTest, PresetSelectorRoundsAndLimitsItsIndex) {
    struct Case {
        int32_t count;
        float value;
        int32_t index;
    };
    // The index is value * count, rounded and then limited to count - 1. With five presets, 0.39
    // gives 1.95 and so 2, 0.5 gives 2.5 and so 3, and 1.0 gives 5, which is limited to 4. An
    // empty list gives 0 rather than -1.
    const Case cases[] = {{5, 1.0f, 4}, {5, 0.0f, 0}, {5, 0.39f, 2},
                          {5, 0.5f, 3}, {0, 0.7f, 0}, {5, -3.0f, 0}};
    for (const Case& c : cases) {
        host.selection.presetCount = c.count;
        applier.setParameter(param::INSTRUMENT_MENU, c.value);
        EXPECT_EQ(host.selection.presetIndex, c.index) << c.count << " " << c.value;
    }
    EXPECT_EQ(host.loads, 0);
    EXPECT_FLOAT_EQ(record.value(param::INSTRUMENT_MENU), 0.0f) << "held to 0..1";
    host.selection.presetCount = 5;
    applier.setParameter(param::INSTRUMENT_MENU, 0.39f);
    EXPECT_FLOAT_EQ(record.value(param::INSTRUMENT_MENU), 0.39f) << "the fraction is kept, not the index";
}

TEST_F(ApplyTest, BankSelectorRefreshesTheLevelsBelowIt) {
    host.selection.bankCount = 4;
    host.subBanks = 3;
    host.presets = 10;
    // Only the stored fractions of the lower levels are given. Choosing a bank has to work out
    // their indices again, because the new bank brings new counts.
    preset({{param::BANQUE_MENU, 0.67f}, {param::INSTRUMENT_MENU, 0.35f}});
    applier.setParameter(param::FICHIER_MENU, 0.5f);
    // The fractions resolve from the top down: 0.5 * 4 = 2, then 0.67 * 3 = 2.01 gives 2, then
    // 0.35 * 10 = 3.5 gives 4.
    EXPECT_EQ(host.selection.bankIndex, 2);
    EXPECT_EQ(host.selection.subBankCount, 3);
    EXPECT_EQ(host.selection.subBankIndex, 2);
    EXPECT_EQ(host.selection.presetCount, 10);
    EXPECT_EQ(host.selection.presetIndex, 4);
    ASSERT_EQ(host.presetCountQueries.size(), 1u);
    // The preset count is asked for the new bank and the new sub-bank, so both indices must be
    // settled before this query.
    EXPECT_EQ(host.presetCountQueries[0], std::make_pair(2, 2));
    EXPECT_EQ(host.loads, 0);
}

TEST_F(ApplyTest, ProgramChangeLoadsOnceAtTheNextSelector) {
    host.selection.presetCount = 8;
    // The request waits in the host until a selector is handled. The second selector below finds
    // it already taken and loads nothing.
    host.programChange = true;
    applier.setParameter(param::INSTRUMENT_MENU, 0.25f);
    EXPECT_EQ(host.selection.presetIndex, 2);
    EXPECT_EQ(host.loads, 1);
    applier.setParameter(param::BANQUE_MENU, 0.25f);
    EXPECT_EQ(host.loads, 1);
    EXPECT_TRUE(engine.events().empty());
}

// ---- Sequencer buttons ----

TEST_F(ApplyTest, ButtonSendsOnEachChangeOfStateAndStoresOne) {
    struct Step {
        float value;
        bool sends;
    };
    // A press needs a value above one half and a release one below it. 0.5 leaves a pressed button
    // pressed, since the 0.2 after it still sends the release. Repeats on the same side send
    // nothing.
    const Step steps[] = {{0.3f, false}, {0.7f, true}, {0.8f, false},
                          {0.5f, false}, {0.2f, true}, {0.1f, false}};
    for (const Step& s : steps) {
        engine.clear();
        applier.setParameter(param::OFF_LFO_SEQUENCEUR, s.value);
        EXPECT_EQ(engine.codes(), s.sends ? std::vector<int32_t>{88} : std::vector<int32_t>{}) << s.value;
        // Each change of state stores 1.0, the release included, so after 0.2 the record holds
        // 1.0. Values that change no state are stored as received.
        EXPECT_FLOAT_EQ(record.value(param::OFF_LFO_SEQUENCEUR), s.sends ? 1.0f : s.value) << s.value;
        EXPECT_FLOAT_EQ(host.notified.back().second, s.value);  // the editor hears what was received
    }
}

TEST_F(ApplyTest, EachButtonSendsItsOwnCommand) {
    struct Case {
        ParameterId id;
        int32_t code;
        int32_t index;
    };
    // The index counts from the first button of its row: 370 - 368 = 2 and 374 - 371 = 3. An index
    // of -1 marks a command that has none to check.
    const Case cases[] = {{358, 87, -1}, {359, 88, -1}, {368, 90, 0}, {370, 90, 2},
                          {371, 89, 0},  {374, 89, 3},  {378, 89, 7}};
    for (const Case& c : cases) {
        engine.clear();
        applier.setParameter(c.id, 1.0f);
        const ModuleMessage& m = onlyCommand(c.code);
        if (c.index >= 0) {
            EXPECT_EQ(m.seqIndex, c.index) << c.id;
        }
        if (c.code == 89) {
            EXPECT_GE(m.channelIndex, 3) << c.id;  // a step button never changes the row of output 4
        }
    }
}

TEST_F(ApplyTest, SequencerOnKeepsItsStoredValue) {
    // Unlike the latched buttons, this one keeps the value received, and the low value sends
    // command 87 just as the high one did.
    applier.setParameter(param::ON_LFO_SEQUENCEUR, 0.9f);
    EXPECT_EQ(engine.codes(), std::vector<int32_t>{87});
    EXPECT_FLOAT_EQ(record.value(param::ON_LFO_SEQUENCEUR), 0.9f);
    applier.setParameter(param::ON_LFO_SEQUENCEUR, 0.2f);
    EXPECT_EQ(engine.codes(), (std::vector<int32_t>{87, 87}));
    EXPECT_FLOAT_EQ(record.value(param::ON_LFO_SEQUENCEUR), 0.2f);
}

TEST_F(ApplyTest, ResendOfAStoredStatePressesNoButton) {
    // A press and release leave 1.0 stored and the latch released.
    applier.setParameter(param::SET_PAS2_SEQUENCEUR, 1.0f);
    // Because the release leaves 1.0 in the record, sending the record again looks just like a
    // press. The resend scope is what tells the two apart.
    applier.setParameter(param::SET_PAS2_SEQUENCEUR, 0.0f);
    ASSERT_FLOAT_EQ(record.value(param::SET_PAS2_SEQUENCEUR), 1.0f);
    engine.clear();
    {
        // The scope lasts until the closing brace; the press after it counts as a real one again.
        ParameterApplier::ResendScope resend(applier);
        for (ParameterId id : {358, 359, 368, 372, 378}) applier.setParameter(id, 1.0f);
    }
    EXPECT_TRUE(engine.events().empty());
    // Nor did the re-send leave a latch behind: the next real press sends once.
    applier.setParameter(param::SET_PAS2_SEQUENCEUR, 1.0f);
    EXPECT_EQ(engine.codes(), std::vector<int32_t>{89});
}

TEST_F(ApplyTest, ClearedLatchesMakeTheNextReleaseSilent) {
    applier.setParameter(param::SET_PAS1_SEQUENCEUR, 1.0f);
    // A release is sent only when its latch is set, so clearing the latches makes the coming 0.0
    // an ordinary low value.
    applier.clearSequencerButtonLatches();
    engine.clear();
    applier.setParameter(param::SET_PAS1_SEQUENCEUR, 0.0f);
    EXPECT_TRUE(engine.events().empty());
}

// ---- Group lookup ----

TEST_F(ApplyTest, GroupLookupCoversExactlyTheStoredIds) {
    // -1 and 799 lie just outside the two ends of the stored range.
    EXPECT_EQ(parameterGroup(-1).group, ParameterGroup::None);
    EXPECT_EQ(parameterGroup(799).group, ParameterGroup::None);
    int cables = 0;
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        EXPECT_NE(parameterGroup(id).group, ParameterGroup::None) << id;
        if (parameterGroup(id).group == ParameterGroup::Cable) ++cables;
    }
    // The same constant is checked against the jack mapping in the cable tests, so a new cable id
    // has to be added to the group lookup, the mapping and the count together.
    EXPECT_EQ(cables, kCableParameterCount);
}

}  // namespace
}  // namespace ostinar::testing
