/*
 * Pins the constant parameter table to literal counts, slots and names, so that a changed row
 * shows up as a wrong number or text. The first tests walk kParameterTable itself and total what
 * they find. The later ones go through the lookup functions, from id to slot, key and names, and
 * from key back to id. Long names are tested apart because they also exist for ids beyond the
 * table. The tests share no state and can run in any order.
 */
#include "plugin/params/parameter_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "plugin/params/long_names.h"

namespace ostinar {
namespace {

TEST(ParameterTable, EveryStoredIdOwnsOneSlotAndNineteenSlotsStayFree) {
    std::set<int> used;
    for (const ParameterInfo& info : kParameterTable) {
        ASSERT_GE(info.slot, 0);
        ASSERT_LT(info.slot, kValueSlotCount);
        used.insert(info.slot);
    }
    // Two rows with the same slot would collapse into one set entry and leave fewer than 799.
    EXPECT_EQ(used.size(), 799u);

    // Five single gaps, the ten slots 685 to 694 and the four slots 698 to 701 make nineteen; with
    // the 799 used ones that accounts for 818 slots.
    std::set<int> expectedFree = {0, 561, 572, 582, 776};
    for (int s = 685; s <= 694; ++s) expectedFree.insert(s);
    for (int s = 698; s <= 701; ++s) expectedFree.insert(s);
    std::set<int> free;
    for (int s = 0; s < kValueSlotCount; ++s)
        if (!used.count(s)) free.insert(s);
    EXPECT_EQ(free, expectedFree);
    // The gaps found by walking the table must also be those listed in kFreeSlots, so the list and
    // the rows cannot drift apart.
    EXPECT_EQ(std::set<int>(kFreeSlots.begin(), kFreeSlots.end()), expectedFree);
}

TEST(ParameterTable, InternalNamesAreUniqueUpperCaseKeysOfAtMost29Characters) {
    std::set<std::string> keys;
    int withKey = 0;
    for (const ParameterInfo& info : kParameterTable) {
        // A row without a key holds a null pointer here; only parameterInternalName turns that
        // into an empty string.
        if (!info.key) continue;
        ++withKey;
        const std::string key = info.key;
        EXPECT_LE(key.size(), 29u) << key;
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        })) << key;
        keys.insert(key);
    }
    EXPECT_EQ(withKey, 793);
    EXPECT_EQ(keys.size(), 793u);
    // These six ids are the whole difference between 799 rows and 793 keys.
    for (ParameterId id : {243, 244, 356, 456, 460, 464}) EXPECT_EQ(kParameterTable[id].key, nullptr) << id;
}

TEST(ParameterTable, HostSeesShortNamesOfAtMost13CharactersForTheFirst344Ids) {
    int named = 0;
    int longerThan8 = 0;
    size_t longest = 0;
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        const char* name = kParameterTable[id].shortName;
        if (id < kHostParameterCount) {
            ASSERT_NE(name, nullptr) << id;
            ++named;
            longest = std::max(longest, std::strlen(name));
            // Counted besides the maximum, because shortening one name could leave the longest at
            // 13 and go unnoticed.
            if (std::strlen(name) > 8) ++longerThan8;
        } else {
            EXPECT_EQ(name, nullptr) << id;
        }
    }
    EXPECT_EQ(named, 344);
    EXPECT_EQ(longest, 13u);
    EXPECT_EQ(longerThan8, 46);
}

TEST(ParameterTable, KindsAndKeyUsesHaveTheirCounts) {
    int cables = 0, commands = 0, selectors = 0, unnamed = 0, numbers = 0, stored = 0, lookedUp = 0;
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        const ParameterInfo& info = kParameterTable[id];
        // There is no default case, so a row of a further kind would be missing from the totals.
        // 799 rows less 13, 3, 6 and 587 leave 190 cables.
        switch (info.kind) {
            case ParameterKind::Cable:
                ++cables;
                break;
            case ParameterKind::Command:
                ++commands;
                break;
            case ParameterKind::Selector:
                ++selectors;
                break;
            case ParameterKind::Unnamed:
                ++unnamed;
                break;
            case ParameterKind::Number:
                ++numbers;
                break;
        }
        EXPECT_EQ(info.kind == ParameterKind::Cable, isCableParameter(id)) << id;
        stored += info.storedByName;
        lookedUp += info.inNameLookup;
    }
    EXPECT_EQ(cables, kCableParameterCount);
    EXPECT_EQ(commands, 13);
    EXPECT_EQ(selectors, 3);
    EXPECT_EQ(unnamed, 6);
    EXPECT_EQ(numbers, 587);
    EXPECT_EQ(stored, kStoredKeyCount);
    EXPECT_EQ(lookedUp, kNameLookupCount);
}

TEST(ParameterTable, NameIndexIsSortedForBinarySearch) {
    // Strictly smaller, so a duplicate key fails as well as a misplaced one. The order is that of
    // strcmp, by byte value.
    for (size_t i = 1; i < kInternalNameIndex.size(); ++i)
        EXPECT_LT(std::strcmp(kInternalNameIndex[i - 1].key, kInternalNameIndex[i].key), 0) << i;
}

// Differs from -1, which parameterSlot returns for an id without a slot, so a row can leave its
// slot open without claiming there is none.
constexpr int kUnchecked = -2;

struct Row {
    ParameterId id;
    int slot;
    const char* key;        // "" for none
    const char* shortName;  // nullptr above the host range
    const char* longName;   // "" for none
};

// The chorus rows are crossed on purpose of the data: id 286 sits in slot 436 and id 287 in slot
// 435, so slots do not simply follow ids.
TEST(ParameterTable, SampleIdsMapToSlotKeyShortAndLongName) {
    const Row rows[] = {
        {0, 1, "TEMPS_ATTAQUE_VCA1", "AtTiVca1", "AttackTime Vca1"},
        {44, 83, "AMOUNT_FM2_FILTRE1", "Fm2Filt1", "Amount FM2 Filter1"},
        {61, 156, "WIDTH_OSC1", "Width1", "Width Osc1"},
        {189, kUnchecked, "RES_VOLUME", nullptr, "Volum FilterBank"},
        {243, 702, "", "PitchBnd", "Pitch Bend Wheel"},
        {286, 436, "CHORUS_DRY", "ChoDry", "Dry Level Chorus/Phaser"},
        {287, 435, "CHORUS_WET", "ChoWet", "Wet Level Chorus"},
        {311, 753, "BODSHIFT_DEPTH", "BodShiftDepth", "Mixture BodeShift"},
        {320, kUnchecked, "FORMANT1_RES", nullptr, "Res  Formant1"},
        {342, 816, "VOLUME_GENERAL", "GenVol", "General Volume"},
        {343, 817, "TUNE_GENERAL", "GenTun", "General Tune"},
        {356, 709, "", nullptr, "A440"},
        {588, 170, "IN_FM1_OSC1", nullptr, ""},
        {696, 695, "", nullptr, ""},
        {798, 708, "CHOIX_NBR_POLYPHONIE", nullptr, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        if (r.slot != kUnchecked) {
            EXPECT_EQ(parameterSlot(r.id), r.slot);
        }
        EXPECT_STREQ(parameterInternalName(r.id), r.key);
        // A null short name in a row means it is not compared. Ids 189 and 320 lie below 344 and
        // do have one.
        if (r.shortName) {
            EXPECT_STREQ(parameterShortName(r.id), r.shortName);
        }
        EXPECT_STREQ(parameterLongName(r.id), r.longName);
    }
}

TEST(ParameterTable, IdsWithoutSlotHaveNoRowNameOrShortName) {
    // 799 is the first id past the table. Having no slot does not rule out a long name: 1028 is
    // refused here, yet parameterLongName knows it.
    for (ParameterId id : {-1, 799, 814, 930, 1028, 5000}) {
        EXPECT_EQ(parameterSlot(id), -1) << id;
        EXPECT_EQ(parameterInfo(id), nullptr) << id;
        EXPECT_STREQ(parameterInternalName(id), "") << id;
    }
    EXPECT_EQ(parameterShortName(344), nullptr);
    EXPECT_EQ(parameterShortName(-1), nullptr);
}

TEST(ParameterTable, NameToIdLookupIsExactAndLeavesOutMixerSwitches) {
    const struct {
        const char* key;
        ParameterId id;
    } cases[] = {
        {"TEMPS_ATTAQUE_VCA1", 0},     {"IN_RM1_FILTRE1", 573},
        {"FICHIER_MENU", 696},         {"BANQUE_MENU", 697},
        {"INSTRUMENT_MENU", 698},      {"CHORUS_DRY", 286},
        {"CHORUS_WET", 287},           {"INPUT_TRIG_OFF_LFO_SEQUENCEUR", 756},
        {"CHOIX_NBR_POLYPHONIE", 798}, {"LINK2_SUPERMIXE", -1},
        {"INV16_SUPERMIXE", -1},       {"", -1},
        {"temps_attaque_vca1", -1},    {"TEMPS_ATTAQUE_VCA1 ", -1},
        {"TEMPS_ATTAQUE_VCA", -1},     {"ZZZ", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(parameterIdFromInternalName(c.key), c.id) << '"' << c.key << '"';
    // The view is 18 characters of a valid key, a NUL and an X. A comparison that stopped at the
    // NUL would wrongly find id 0.
    EXPECT_EQ(parameterIdFromInternalName(std::string_view("TEMPS_ATTAQUE_VCA1\0X", 20)), -1);
    // The mixer switch has a key and an id; only parameterIdFromInternalName leaves it out, while
    // findInternalName covers it.
    EXPECT_EQ(findInternalName("LINK2_SUPERMIXE"), 526);
}

TEST(ParameterTable, EveryKeyFindsItsOwnId) {
    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        if (const char* key = kParameterTable[id].key) {
            EXPECT_EQ(findInternalName(key), id) << key;
        }
    }
}

// The cases sit on both sides of the edges: 1028 has a name and 1029 has none, while 412 is a
// table id that is simply not listed.
TEST(LongNames, AreEmptyOutsideTheControlRangeAndForUnlistedIds) {
    const struct {
        ParameterId id;
        const char* name;
    } cases[] = {
        {5000, ""},
        {-1, ""},
        {935, ""},
        {1029, ""},
        {63, "Transpose Osc1-2-3"},
        {943, "Amount PWM1 Osc1-2-3"},
        {1028, "Amount PWM2 Osc7-8-9"},
        {46, "Amount RM1 Filter1"},
        {45, "Amount FM3 Filter1"},
        {709, "Trigg Delay Mode"},
        {410, "Type Filter2"},
        {412, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(parameterLongName(c.id), c.name) << c.id;
}

}  // namespace
}  // namespace ostinar
