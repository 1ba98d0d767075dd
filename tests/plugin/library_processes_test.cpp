// Two hosts, each running the plug-in in a process of its own, on one
// library: what one instance changes through its toolbar moves the other's
// entries on disk, and the other's save and delete still reach the entries
// its user sees.

#include <gtest/gtest.h>

#include <filesystem>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "preset_fixture.h"
#include "presets/file_io.h"
#include "presets/preset_store.h"
#include "tests/presets/capturing_logger.h"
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
    // The library as a fresh process lists it: "bank/sub/preset" with the
    // marker of the sound the preset loads (-1 for one that loads nothing).
    std::map<std::string, float> soundsListed() {
        std::map<std::string, float> listed;
        Instance plugin = create();
        for (int b = 0; b + 1 < plugin->bankCountWithAll(); ++b)
            for (int s = 0; s < plugin->subBankCountOf(b); ++s)
                for (int p = 0; p < plugin->presetCountOf(b, s); ++p) {
                    plugin->setParameter(test::kMarkerId, -1.0f);
                    const bool loaded = plugin->selectPreset(b, s, p) == 0;
                    listed[plugin->bankNameOf(b) + "/" + plugin->subBankNameOf(b, s) + "/" +
                           plugin->presetNameOf(b, s, p)] =
                        loaded ? plugin->getParameter(test::kMarkerId) : -1.0f;
                }
        return listed;
    }
};

// The other process's insert of a bank that sorts first moves every folder
// up by one: this instance's numbers, from its older tree, still name the
// presets its user sees, for a select, a rename after a later insert, and a
// select of a bank the other process deleted meanwhile, which loads nothing.
TEST_F(LibraryProcesses, SelectAndRenameByAnOlderTreeReachTheEntriesShownAfterTheOtherInserts) {
    auto mine = std::make_shared<Instance>();
    test::ActorProcess shown({[this, mine] {
                                  *mine = create();
                                  return (*mine)->bankNameOf(1) == "Bank1";
                              },
                              [mine] {
                                  // Bank1 as this tree shows it; P1 holds Bank0 now.
                                  const bool selected = (*mine)->selectPreset(1, 0, 0) == 0;
                                  return selected &&
                                         (*mine)->getParameter(test::kMarkerId) == marker(1, 0, 0) &&
                                         (*mine)->bankNameOf((*mine)->currentBankIndex()) == "Bank1";
                              },
                              [mine] {
                                  // Bank1 is 2 in this tree and Bank0 is there now.
                                  (*mine)->setParameter(test::kMarkerId, 0.5f);
                                  return (*mine)->renamePreset("Renamed", 2, 0, 0).renamed == 0;
                              },
                              [this, mine] {
                                  const float playing = (*mine)->getParameter(test::kMarkerId);
                                  test::CapturingLogger log;
                                  const bool refused = (*mine)->selectPreset(3, 0, 0) != 0;
                                  const bool told = log.countContaining("Cannot load the preset chosen") == 1;
                                  const bool kept = (*mine)->getParameter(test::kMarkerId) == playing;
                                  // The current preset went with Bank1: its numbers name another now.
                                  auto file = createFileIO(&(*mine)->storeSettings());
                                  const bool opened =
                                      file->openAbsolute((root / "out.kvb").c_str(), "wb") == 0;
                                  const bool notExported = (*mine)->exportPreset(file.get()) != 0;
                                  file->close();
                                  mine->reset();
                                  return refused && told && kept && opened && notExported;
                              }});
    auto insert = [this](const char* name) {
        return [this, name] {
            Instance plugin = create();
            std::string bank = name, subBank = "New", preset = "Fresh";
            return plugin->presetStore().addBank(bank, subBank, preset) == 0 && bank == name;
        };
    };
    test::ActorProcess other({insert("Aaa"), insert("Aab"), [this] {
                                  Instance plugin = create();
                                  // Aaa, Aab, Bank0, Bank1: this process's tree is fresh.
                                  return plugin->deleteBank(3) == 0;
                              }});
    ASSERT_TRUE(shown.step());
    ASSERT_TRUE(other.step());
    EXPECT_TRUE(shown.step());
    ASSERT_TRUE(other.step());
    EXPECT_TRUE(shown.step());
    EXPECT_FLOAT_EQ(markerOf("Bank1", "Sub0", "Renamed"), 0.5f);
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p0"), marker(0, 0, 0));
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p1"), marker(0, 0, 1));
    ASSERT_TRUE(other.step());
    // Bank1, 3 in that instance's tree, is gone.
    EXPECT_TRUE(shown.step());
    EXPECT_EQ(shown.finish(), 0);
    EXPECT_EQ(other.finish(), 0);
}

// The instance's current bank is Bank1 when the other process changes the
// library; its next save still lands in Bank1's preset, by whatever name the
// bank has now, and makes no bank again.
TEST_F(LibraryProcesses, ASaveAfterTheOtherInsertedOrRenamedTheCurrentBankLandsInIt) {
    struct Case {
        const char* what;
        std::function<bool(COstinar&)> change;
        const char* bankAfter;
        int banksAfter;
    };
    const std::vector<Case> cases = {
        {"a bank inserted before it",
         [](COstinar& plugin) {
             std::string bank = "Aaa", subBank = "New", preset = "Fresh";
             return plugin.presetStore().addBank(bank, subBank, preset) == 0;
         },
         "Bank1", 3},
        {"the current bank renamed so that it sorts first",
         [](COstinar& plugin) { return plugin.renameBank("Aaa", 1).renamed == 0; }, "Aaa", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{2}, {1}});
        auto mine = std::make_shared<Instance>();
        const std::string bankAfter = c.bankAfter;
        test::ActorProcess saver({[this, mine] {
                                      *mine = create();
                                      return (*mine)->selectPreset(1, 0, 0) == 0;
                                  },
                                  [mine, bankAfter] {
                                      (*mine)->setParameter(test::kMarkerId, 0.5f);
                                      const bool saved = (*mine)->saveCurrentPreset() == 0;
                                      const bool shows =
                                          (*mine)->bankNameOf((*mine)->currentBankIndex()) == bankAfter;
                                      mine->reset();
                                      return saved && shows;
                                  }});
        test::ActorProcess other({[this, &c] {
            Instance plugin = create();
            return c.change(*plugin);
        }});
        ASSERT_TRUE(saver.step());
        ASSERT_TRUE(other.step());
        EXPECT_TRUE(saver.step());
        EXPECT_EQ(saver.finish(), 0);
        EXPECT_EQ(other.finish(), 0);
        EXPECT_FLOAT_EQ(markerOf(c.bankAfter, "Sub0", "b1s0p0"), 0.5f);
        EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p0"), marker(0, 0, 0));
        Instance plugin = create();
        EXPECT_EQ(plugin->bankCountWithAll(), c.banksAfter + 1) << "no bank was made again";
    }
}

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
        const bool renamed = (*theirs)->renameBank("Aaa", 1).renamed == 0;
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
        return plugin->renameBank("Aaa", 1).renamed == 0;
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

// A host killed while it saves its sound as a new preset, after the entry
// stands and before the save's last write: the next process lists the new
// preset with the sound it was saved for, not an empty one, beside the
// presets that were there.
TEST_F(LibraryProcesses, AHostKilledWhileSavingANewPresetLeavesItWithItsSound) {
    constexpr int kKilled = 77;
    test::ActorProcess saver({[this] {
        Instance plugin = create();
        if (plugin->selectPreset(0, 0, 1) != 0) return false;
        plugin->setParameter(test::kMarkerId, 0.77f);
        const ScopedFileFault kill([](FileOperation operation, std::string_view path) {
            const bool finalWrite = operation == FileOperation::ReplaceFile &&
                                    path.ends_with("\\Parametres") &&
                                    path.find(".tmp") == std::string_view::npos;
            if (finalWrite) ::_exit(kKilled);
            return false;
        });
        plugin->newPreset();
        return false;  // not reached: the save's last write ends the process
    }});
    EXPECT_FALSE(saver.step());
    ASSERT_EQ(saver.finish(), kKilled) << "the save reached its last write";
    Instance plugin = create();
    ASSERT_EQ(plugin->presetCountOf(0, 0), 3);
    std::string added;
    for (int p = 0; p < 3; ++p)
        if (const std::string name = plugin->presetNameOf(0, 0, p); name != "b0s0p0" && name != "b0s0p1")
            added = name;
    plugin.reset();
    ASSERT_FALSE(added.empty());
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", added), 0.77f);
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p0"), marker(0, 0, 0));
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p1"), marker(0, 0, 1));
}

// Another process deletes the preset this instance plays, and this
// instance's select of it by its older tree is refused. The instance goes on
// naming the sound it holds, not the preset now at that number, and its save
// puts the sound under those names, leaving the preset at that number as it was.
TEST_F(LibraryProcesses, AfterARefusedSelectTheInstanceNamesTheSoundItHolds) {
    auto mine = std::make_shared<Instance>();
    test::ActorProcess stale(
        {[this, mine] {
             *mine = create();
             return (*mine)->selectPreset(0, 0, 0) == 0;
         },
         [mine] {
             (*mine)->setParameter(test::kMarkerId, 0.5f);
             const bool refused = (*mine)->selectPreset(0, 0, 0) == VstInstPresetInterface::kPresetGone;
             const bool kept = (*mine)->getParameter(test::kMarkerId) == 0.5f;
             const bool named = (*mine)->heldNames() == std::array<std::string, 3>{"Bank0", "Sub0", "b0s0p0"};
             const bool saved = (*mine)->saveCurrentPreset() == 0;
             const bool stillNamed =
                 (*mine)->heldNames() == std::array<std::string, 3>{"Bank0", "Sub0", "b0s0p0"};
             mine->reset();
             return refused && kept && named && saved && stillNamed;
         }});
    test::ActorProcess other({[this] {
        Instance plugin = create();
        return plugin->deletePreset(0, 0, 0) == 0;
    }});
    ASSERT_TRUE(stale.step());
    ASSERT_TRUE(other.step());
    EXPECT_TRUE(stale.step());
    EXPECT_EQ(stale.finish(), 0);
    EXPECT_EQ(other.finish(), 0);
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p0"), 0.5f);
    EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p1"), marker(0, 0, 1));
}

// A new bank, sub-bank or preset saved onto a disk that fills up at any
// step of the save (from then on it refuses every step that takes room:
// folders, files, their fsync, renames). A failure reported leaves the
// library as it was and its log names the entry being made; a save reported
// done leaves one new preset, with the sound saved.
TEST_F(LibraryProcesses, ANewEntrySavedOntoADiskThatFillsUpIsThereWithItsSoundOrNotAtAll) {
    struct Case {
        const char* what;
        int32_t (COstinar::*make)();
    };
    const Case cases[] = {{"new bank", &COstinar::newBank},
                          {"new sub-bank", &COstinar::newSubBank},
                          {"new preset", &COstinar::newPreset}};
    const std::map<std::string, float> before = soundsListed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fullAt = 1;
        int failed = 0;
        int done = 0;
        for (; fullAt < 300; ++fullAt) {
            std::filesystem::remove_all(dataFolder());
            writeFixtureLibrary({{2}, {1}});
            int steps = 0;
            int32_t result = 0;
            test::CapturingLogger log;
            {
                Instance plugin = create();
                ASSERT_EQ(plugin->selectPreset(0, 0, 1), 0);
                plugin->setParameter(test::kMarkerId, 0.77f);
                const ScopedFileFault full([&](FileOperation operation, std::string_view) {
                    if (operation == FileOperation::DeleteFile || operation == FileOperation::DeleteFolder)
                        return false;
                    return ++steps >= fullAt;
                });
                result = ((*plugin).*c.make)();
            }
            const std::map<std::string, float> listed = soundsListed();
            if (result != 0) {
                ++failed;
                EXPECT_EQ(listed, before) << "full from step " << fullAt << ", failure " << result;
                EXPECT_EQ(log.countContaining("Cannot save the preset"), 1) << "full from step " << fullAt;
                EXPECT_EQ(log.countContaining("Cannot save the preset Bank0/Sub0/b0s0p1:"), 0)
                    << "the log names the entry being made, full from step " << fullAt;
            } else {
                done += steps >= fullAt ? 1 : 0;
                std::vector<std::string> added;
                for (const auto& [key, sound] : listed)
                    if (!before.contains(key)) {
                        added.push_back(key);
                        EXPECT_FLOAT_EQ(sound, 0.77f) << key << ", full from step " << fullAt;
                    }
                EXPECT_EQ(added.size(), 1u) << "full from step " << fullAt;
                for (const auto& [key, sound] : before) {
                    const auto kept = listed.find(key);
                    EXPECT_TRUE(kept != listed.end() && kept->second == sound) << key << " as before";
                }
            }
            if (steps < fullAt) break;
        }
        EXPECT_LT(fullAt, 300);
        RecordProperty(std::string(c.what) + " fill points", fullAt - 1);
        RecordProperty(std::string(c.what) + " reported failed, as before", failed);
        RecordProperty(std::string(c.what) + " done, as after", done);
    }
}

}  // namespace
}  // namespace ostinar
