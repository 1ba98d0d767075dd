// The generated id names agree with the parameter table's internal names, and
// a family function gives exactly its members.
#include <gtest/gtest.h>

#include <string>

#include "plugin/params/parameter_names.h"
#include "plugin/params/parameter_table.h"

namespace ostinar {
namespace {

static_assert(param::WIDTH_OSC(1) == param::WIDTH_OSC1 && param::WIDTH_OSC(9) == param::WIDTH_OSC9);
static_assert(param::TEMPS_ATTAQUE_VCA(2) == param::TEMPS_ATTAQUE_VCA2);

TEST(ParameterNames, ConstantsHoldTheIdsOfTheirInternalNames) {
    struct Case {
        const char* key;
        ParameterId id;
    };
    for (const Case& c :
         {Case{"TEMPS_ATTAQUE_VCA1", param::TEMPS_ATTAQUE_VCA1}, Case{"WIDTH_OSC1", param::WIDTH_OSC1},
          Case{"IN_FM1_OSC1", param::IN_FM1_OSC1}, Case{"CHOIX_KEYB_OSC9", param::CHOIX_KEYB_OSC9},
          Case{"BOUCLAGE_AUX6", param::BOUCLAGE_AUX6}, Case{"TRANCHE1U_8", param::TRANCHE1U_8}}) {
        EXPECT_EQ(findInternalName(c.key), c.id) << c.key;
    }
}

// Each family against the keys it is named after: "<prefix><n>" for
// every number, and nothing just outside.
TEST(ParameterNames, FamiliesGiveTheirMembersAndNothingOutside) {
    struct Case {
        ParameterId (*member)(int);
        const char* prefix;
        int first, last;
    };
    for (const Case& c :
         {Case{param::WIDTH_OSC, "WIDTH_OSC", 1, 9}, Case{param::IN_FM1_OSC, "IN_FM1_OSC", 1, 9},
          Case{param::TEMPS_ATTAQUE_VCA, "TEMPS_ATTAQUE_VCA", 1, 2},
          Case{param::TEMPS_SLOP_AUX, "TEMPS_SLOP_AUX", 1, 6}, Case{param::TRANCHE1U, "TRANCHE1U_", 1, 8},
          Case{param::AMOUNT_FM1_OSC, "AMOUNT_FM1_OSC", 1, 9}}) {
        SCOPED_TRACE(c.prefix);
        for (int n = c.first; n <= c.last; ++n)
            EXPECT_EQ(c.member(n), findInternalName(c.prefix + std::to_string(n))) << n;
        EXPECT_EQ(c.member(c.first - 1), kNoParameter);
        EXPECT_EQ(c.member(c.last + 1), kNoParameter);
    }
}

}  // namespace
}  // namespace ostinar
