// Two hosts, each running the plug-in in a process of its own, on one
// library: what one instance changes through its toolbar moves the other's
// entries on disk, and the other's save and delete still reach the entries
// its user sees.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "preset_fixture.h"
#include "tests/support/process_test_support.h"

namespace ostinar {
namespace {

class LibraryProcesses : public test::FixturePresets {
protected:
    // Bank0 (Sub0: b0s0p0, b0s0p1) in P0 and Bank1 (Sub0: b1s0p0) in P1.
    void SetUp() override {
        FixturePresets::SetUp();
        writeFixtureLibrary({{2}, {1}});
    }

    // The marker of the preset named so, as a fresh instance loads it.
    float markerOf(const std::string& bank, const std::string& subBank, const std::string& preset) {
        Instance plugin = create();
        for (int b = 0; b + 1 < plugin->bankCountWithAll(); ++b) {
            if (plugin->bankNameOf(b) != bank) continue;
            for (int s = 0; s < plugin->subBankCountOf(b); ++s) {
                if (plugin->subBankNameOf(b, s) != subBank) continue;
                for (int p = 0; p < plugin->presetCountOf(b, s); ++p)
                    if (plugin->presetNameOf(b, s, p) == preset) {
                        EXPECT_EQ(plugin->selectPreset(b, s, p), 0);
                        return plugin->getParameter(test::kMarkerId);
                    }
            }
        }
        ADD_FAILURE() << bank << "/" << subBank << "/" << preset << " is not listed";
        return -1.0f;
    }
};

TEST_F(LibraryProcesses, ASaveAfterTheOtherRenamedABankBeforeItLandsInTheSelectedPreset) {
    auto mine = std::make_shared<Instance>();
    test::ActorProcess saver({[this, mine] {
                                  *mine = create();
                                  return (*mine)->selectPreset(0, 0, 1) == 0;
                              },
                              [mine] {
                                  (*mine)->setParameter(test::kMarkerId, 0.5f);
                                  return (*mine)->saveCurrentPreset() == 0;
                              },
                              [mine] {
                                  mine->reset();
                                  return true;
                              }});
    auto theirs = std::make_shared<Instance>();
    test::ActorProcess renamer({[this, theirs] {
        *theirs = create();
        // "Aaa" sorts first: the folders of both banks move.
        const bool renamed = (*theirs)->renameBank("Aaa", 1) == 0;
        theirs->reset();
        return renamed;
    }});
    ASSERT_TRUE(saver.step());
    ASSERT_TRUE(renamer.step());
    ASSERT_TRUE(saver.step());
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p1"), 0.5f);
    EXPECT_FLOAT_EQ(markerOf("Aaa", "Sub0", "b1s0p0"), marker(1, 0, 0));
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p0"), marker(0, 0, 0));
    ASSERT_TRUE(saver.step());
    EXPECT_EQ(saver.finish(), 0);
    EXPECT_EQ(renamer.finish(), 0);
    Instance plugin = create();
    ASSERT_EQ(plugin->bankCountWithAll(), 3) << "no bank was made again by a save that missed its own";
}

TEST_F(LibraryProcesses, ADeleteOfABankAnotherProcessRenamedMeanwhileRemovesNothing) {
    auto mine = std::make_shared<Instance>();
    test::ActorProcess deleter({[this, mine] {
                                    *mine = create();
                                    return (*mine)->bankNameOf(1) == "Bank1";
                                },
                                [mine] {
                                    // The bank it shows as 1 is gone by that name.
                                    const bool refused = (*mine)->deleteBank(1) != 0;
                                    const bool shown = (*mine)->bankNameOf(0) == "Aaa";
                                    mine->reset();
                                    return refused && shown;
                                }});
    test::ActorProcess renamer({[this] {
        Instance plugin = create();
        return plugin->renameBank("Aaa", 1) == 0;
    }});
    ASSERT_TRUE(deleter.step());
    ASSERT_TRUE(renamer.step());
    // Bank1 is "Aaa" in P0 now and Bank0 is in P1: neither is what it asked for.
    ASSERT_TRUE(deleter.step());
    EXPECT_EQ(deleter.finish(), 0);
    EXPECT_EQ(renamer.finish(), 0);
    Instance plugin = create();
    ASSERT_EQ(plugin->bankCountWithAll(), 3);
    EXPECT_EQ(plugin->bankNameOf(0), "Aaa");
    EXPECT_EQ(plugin->bankNameOf(1), "Bank0");
    EXPECT_EQ(plugin->presetCountOf(1, 0), 2);
}

}  // namespace
}  // namespace ostinar
