// The toolbar on a real plug-in instance: page buttons clicked through the
// kit frame, the library menus as the library makes them, renaming with its
// refusals, the MIDI lamp's timing, the cable menu and the modified mark.
#include "gui/editor/zorm_bar.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/bitmap_cache.h"
#include "platform/widgetkit/events.h"
#include "platform/widgetkit/movie_bitmap.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/text_edit.h"
#include "presets/file_io.h"
#include "tests/gui/editor/editor_fixture.h"
#include "tests/presets/capturing_logger.h"
#include "tests/support/process_test_support.h"
#include "tests/support/temp_folder.h"

namespace ostinar {
namespace {

using test::EditorRig;

std::vector<std::string> titles(const COptionMenu* menu) {
    std::vector<std::string> out;
    for (int k = 0; k < menu->getNbEntries(); ++k) {
        const CMenuItem* item = menu->getEntry(k);
        out.push_back(item->isSeparator() ? "-" : item->getTitle());
    }
    return out;
}

class ZormBarTest : public EditorRig {
protected:
    void openWith(const std::vector<BankSpec>& banks) {
        writeLibrary(banks);
        create();
        open();
        idle();  // the first update builds the menus
    }
    ZormBar& bar() { return *editor().getToolbar(); }
    void click(int x, int y) {
        CFrame* frame = editor().getFrame();
        CPoint where(x, y);
        frame->onMouseDown(where, kLButton);
        frame->onMouseUp(where, 0);
    }
    void choose(COptionMenu* menu, int entry) { menu->reportChoice(menu, entry); }
    void rename(int tag, const std::string& name) { bar().getField(tag)->commitText(name); }
};

TEST_F(ZormBarTest, PageButtonsScrollAtTheNextTickAndPage4ShortensTheWindow) {
    openWith({{"U1", {{"S", {"A"}}}}});
    click(890, 10);  // "Page 1"
    EXPECT_EQ(editor().getAFrame()->getScrollOffset(), ZormPanel::kFrontScroll);
    idle();
    EXPECT_EQ(editor().getAFrame()->getScrollOffset(), 0);
    host.clearRecords();
    click(980, 10);  // "Page 4"
    idle();
    ASSERT_EQ(host.sizeRequests().size(), 1u);
    EXPECT_EQ(host.sizeRequests()[0].height, 348);
    EXPECT_EQ(editor().getPanel()->getViewMode(), 4);
    click(920, 10);  // "Page 2" restores the height and the front panel
    idle();
    EXPECT_EQ(host.sizeRequests().back().height, 646);
    EXPECT_EQ(editor().getAFrame()->getScrollOffset(), ZormPanel::kFrontScroll);
}

TEST_F(ZormBarTest, BankMenusListFactoryBanksThenUserBanksAndTheirCommands) {
    openWith({{"F1 FACTORY", {{"S", {"A"}}}}, {"F2 FACTORY", {{"S", {"B"}}}}, {"U1", {{"S", {"C", "D"}}}}});
    EXPECT_EQ(titles(bar().getBankMenu()),
              (std::vector<std::string>{"F1", "F2", "-", "U1", "All", "-", "New bank..."}));
    EXPECT_EQ(titles(bar().getSaveAsMenu()), (std::vector<std::string>{"U1", "-", "New bank..."}));
    // Choosing a preset of U1 makes U1 current: its Delete entries appear.
    COptionMenu* u1Presets = bar().getBankMenu()->getEntry(3)->getSubmenu()->getEntry(0)->getSubmenu();
    choose(u1Presets, 1);
    EXPECT_EQ(interface().currentBank(), 2);
    EXPECT_EQ(interface().currentPreset(), 1);
    idle();
    EXPECT_EQ(titles(bar().getBankMenu()),
              (std::vector<std::string>{"F1", "F2", "-", "U1", "All", "-", "New bank...", "-",
                                        "Delete bank \"U1\""}));
    EXPECT_EQ(titles(bar().shownPresetMenu()),
              (std::vector<std::string>{"C", "D", "-", "New preset...", "-", "Delete preset \"D\""}));
}

TEST_F(ZormBarTest, AMenuMadeBeforeTheLibraryChangedActsOnNothing) {
    openWith({{"U1", {{"S", {"C", "D"}}}}});
    COptionMenu* presets = bar().shownPresetMenu();
    ASSERT_NE(presets, nullptr);
    // The library renames D meanwhile (as another instance may): the entry
    // no longer names it.
    plugin->renamePreset("E", 0, 0, 1);
    interface().selectPreset(0, 0, 0);
    choose(presets, 1);
    EXPECT_EQ(interface().currentPreset(), 0);
    EXPECT_TRUE(bar().isRefreshPending());
    // Entries outside the menu pick nothing.
    choose(presets, 99);
    EXPECT_EQ(interface().currentPreset(), 0);
}

// Another process deletes the preset this instance plays, and this
// instance's select of it by its older tree is refused: the position's
// number names the next preset now, but the menus, like the fields, go by
// the sound the instance holds, so no Delete entry offers the preset that
// took its number; once the sound is saved again under its name, it is.
TEST_F(ZormBarTest, AfterARefusedSelectTheMenusOfferToDeleteOnlyTheEntryHeld) {
    // Forked before this process makes its store, as another host would be.
    test::ActorProcess other({[this] {
        create();
        const bool deleted = plugin->deletePreset(0, 0, 0) == 0;
        plugin.reset();
        return deleted;
    }});
    openWith({{"U1", {{"S", {"A", "B", "C"}}}}});
    ASSERT_EQ(titles(bar().shownPresetMenu()),
              (std::vector<std::string>{"A", "B", "C", "-", "New preset...", "-", "Delete preset \"A\""}));
    ASSERT_TRUE(other.step());
    ASSERT_EQ(other.finish(), 0);
    EXPECT_EQ(interface().selectPreset(0, 0, 0), VstInstPresetInterface::kPresetGone);
    bar().requestFullRefresh();
    idle();
    EXPECT_EQ(bar().getField(ZormBar::kPresetField)->getText(), "A");
    EXPECT_EQ(titles(bar().shownPresetMenu()), (std::vector<std::string>{"B", "C", "-", "New preset..."}));
    EXPECT_EQ(titles(bar().shownSubBankMenu()).back(), "Delete sub bank \"S\"");
    EXPECT_EQ(titles(bar().getBankMenu()).back(), "Delete bank \"U1\"");
    ASSERT_EQ(interface().savePreset(), 0);
    bar().requestFullRefresh();
    idle();
    EXPECT_EQ(titles(bar().shownPresetMenu()).back(), "Delete preset \"A\"");
    EXPECT_EQ(interface().presetCount(0, 0), 3);
}

TEST_F(ZormBarTest, RenamingRefusesFactoryBanksTakenAndInvalidNames) {
    openWith({{"F1 FACTORY", {{"S", {"A"}}}},
              {"U1", {{"S1", {"C", "D"}}, {"S2", {"E"}}}},
              {"U2", {{"S3", {"F"}}}}});
    rename(ZormBar::kPresetField, "Renamed");
    interface().selectPreset(1, 0, 0);
    rename(ZormBar::kPresetField, "with space");
    rename(ZormBar::kSubBankField, "S2");
    rename(ZormBar::kBankField, "U2");
    EXPECT_EQ(bar().alertsShown(),
              (std::vector<std::string>{
                  "Unable to rename: You cannot rename factory presets",
                  "Unable to rename: This name contains invalid characters",
                  "Unable to rename: This name is already taken. Please choose another one.",
                  "Unable to rename: This name is already taken. Please choose another one.",
              }));
    // The refused fields show the library's names again.
    EXPECT_EQ(bar().getField(ZormBar::kSubBankField)->getText(), "S1");
    rename(ZormBar::kPresetField, "with_space");
    rename(ZormBar::kSubBankField, "S3");  // taken in U2 only
    const int cb = interface().currentBank();
    const int cs = interface().currentSubBank();
    EXPECT_EQ(interface().presetName(cb, cs, interface().currentPreset()), "with_space");
    EXPECT_EQ(interface().subBankName(cb, cs), "S3");
    EXPECT_EQ(bar().alertsShown().size(), 4u);
}

// A name typed past the names' 255 characters keeps its first 255, in each
// field, with no alert.
TEST_F(ZormBarTest, ANameLongerThanANameCanBeKeepsItsFirst255Characters) {
    openWith({{"U1", {{"S1", {"A1"}}}}});
    const auto longName = [](char c) { return std::string(255, c) + std::string(45, 'z'); };
    rename(ZormBar::kBankField, longName('b'));
    rename(ZormBar::kSubBankField, longName('s'));
    rename(ZormBar::kPresetField, longName('p'));
    idle();
    const int b = interface().currentBank();
    const int s = interface().currentSubBank();
    EXPECT_EQ(interface().bankName(b), std::string(255, 'b'));
    EXPECT_EQ(interface().subBankName(b, s), std::string(255, 's'));
    EXPECT_EQ(interface().presetName(b, s, interface().currentPreset()), std::string(255, 'p'));
    EXPECT_EQ(bar().getField(ZormBar::kPresetField)->getText(), std::string(255, 'p'));
    EXPECT_TRUE(bar().alertsShown().empty()) << bar().alertsShown().front();
}

TEST_F(ZormBarTest, NameCheckTable) {
    const std::pair<std::string, bool> cases[] = {
        {"Pad_1", true},
        {"A&B(C)+D-E.F", true},
        {"", false},
        {"with space", false},
        {"caf\xc3\xa9", false},
        {std::string(255, 'x'), true},
        {std::string(256, 'x'), false},
    };
    for (const auto& [name, valid] : cases) {
        std::string alert;
        EXPECT_EQ(isValidPresetName(name, &alert), valid) << name;
        EXPECT_EQ(alert.empty(), valid || name.size() > 255) << name;
    }
}

TEST_F(ZormBarTest, TheMidiLampStaysLitAtLeast500Ms) {
    openWith({{"U1", {{"S", {"A"}}}}});
    auto lamp = [this] { return bar().getMidiLamp()->getValue(); };
    plugin->midiActivity.store(1);
    idle(1);
    EXPECT_EQ(lamp(), 1.0f);
    idle(499);
    EXPECT_EQ(lamp(), 1.0f);
    plugin->midiActivity.store(1);  // activity while lit does not extend the time
    idle(1);
    EXPECT_EQ(lamp(), 1.0f);
    idle(1);
    EXPECT_EQ(lamp(), 0.0f);
}

TEST_F(ZormBarTest, CableMenuEntriesToggleTheirColoursIcons) {
    openWith({{"U1", {{"S", {"A"}}}}});
    COptionMenu* menu = bar().getCableMenu();
    auto icon = [&](int entry) { return menu->getEntry(entry)->getIcon(); };
    EXPECT_EQ(icon(0), getBitmap(11000));
    EXPECT_EQ(icon(1), getBitmap(11101));
    choose(menu, 1);
    EXPECT_FALSE(bar().isCableShown(1));
    EXPECT_EQ(icon(1), getBitmap(11100));
    choose(menu, 1);
    EXPECT_TRUE(bar().isCableShown(1));
    EXPECT_EQ(icon(1), getBitmap(11101));
    choose(menu, 0);
    EXPECT_TRUE(bar().isCableShown(0));
    EXPECT_EQ(icon(0), getBitmap(11001));
}

TEST_F(ZormBarTest, EditsMarkThePresetModifiedAndChoosingAPresetClearsIt) {
    openWith({{"U1", {{"S", {"A", "B"}}}}});
    EXPECT_EQ(bar().getField(ZormBar::kPresetField)->getText(), "A");
    interface().setParameter(40, 0.3f);
    EXPECT_EQ(bar().getField(ZormBar::kPresetField)->getText(), "* A");
    choose(bar().shownPresetMenu(), 1);
    EXPECT_EQ(bar().getField(ZormBar::kPresetField)->getText(), "B");
    // Save in a factory bank does nothing; the mark stays.
    interface().setParameter(40, 0.4f);
    interface().nextPreset();  // the last preset: nothing changes
    EXPECT_EQ(bar().getField(ZormBar::kPresetField)->getText(), "* B");
}

// A save that writes nothing says so with the toolbar's alert and keeps the
// mark: in a factory bank, onto a preset file the disk refuses, and into a
// new preset the disk has no room for, which then leaves no entry behind and
// does not write the sound over the preset shown before.
TEST_F(ZormBarTest, ASaveThatWritesNothingAlertsAndKeepsTheModifiedMark) {
    const std::string failed = std::string(ZormBar::kSaveAlertTitle) + ": " + ZormBar::kSaveFailedAlert;
    const std::string factory = std::string(ZormBar::kSaveAlertTitle) + ": " + ZormBar::kFactorySaveAlert;
    const auto presetFolder = [this](int p) {
        return dataFolder() / "save" / "P0" / "B0" / ("I" + std::to_string(p));
    };
    struct Case {
        const char* what;
        std::vector<BankSpec> library;
        std::function<void()> spoil;  // the disk's refusal, once the preset has loaded
        std::function<void()> save;
        std::string alert;
        bool logged;
        FileFault refusal = {};  // the disk's refusal during the save
    };
    const std::vector<Case> cases = {
        {"the Save button in a factory bank",
         {{"F1 FACTORY", {{"S", {"A", "B"}}}}, {"U1", {{"S", {"C"}}}}},
         [] {},
         [this] { click(15, 10); },
         factory,
         false},
        {"the Save button onto a file the disk refuses",
         {{"U1", {{"S", {"A", "B"}}}}},
         [&] {
             std::filesystem::remove(presetFolder(0) / "Parametres");
             std::filesystem::create_directory(presetFolder(0) / "Parametres");
         },
         [this] { click(15, 10); },
         failed,
         true},
        {"Save As into a new preset the disk has no room for",
         {{"U1", {{"S", {"A", "B"}}}}},
         [&] { writeFile(presetFolder(2), "in the way"); },
         [this] {
             COptionMenu* presets =
                 bar().getSaveAsMenu()->getEntry(0)->getSubmenu()->getEntry(0)->getSubmenu();
             choose(presets, 3);  // "New preset..."
         },
         failed,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dataFolder());
        openWith(c.library);
        c.spoil();
        const auto soundFile = presetFolder(0) / "Parametres";
        const bool aFile = std::filesystem::is_regular_file(soundFile);
        const std::string soundBefore = aFile ? test::readBytes(soundFile) : std::string();
        interface().setParameter(40, 0.3f);
        ASSERT_EQ(bar().getField(ZormBar::kPresetField)->getText(), "* A");
        test::CapturingLogger log;
        {
            std::optional<ScopedFileFault> refusal;
            if (c.refusal) refusal.emplace(c.refusal);
            c.save();
            idle();
        }
        EXPECT_EQ(bar().alertsShown(), std::vector<std::string>{c.alert});
        EXPECT_TRUE(bar().isModified());
        EXPECT_EQ(bar().getField(ZormBar::kPresetField)->getText(), "* A");
        EXPECT_EQ(log.countContaining("Cannot save the preset"), c.logged ? 1 : 0);
        EXPECT_EQ(interface().presetCount(0, 0), 2) << "no entry is left without its sound";
        if (aFile) {
            EXPECT_EQ(test::readBytes(soundFile), soundBefore) << "the shown preset keeps its sound";
        }
        EXPECT_EQ(interface().presetName(interface().currentBank(), interface().currentSubBank(),
                                         interface().currentPreset()),
                  "A");
        plugin.reset();
    }
}

// A rename of the current entry stands when the disk refuses only the save of
// the sound behind it: the field keeps the new name, the toolbar says the
// save failed (not the rename), and the mark stays.
TEST_F(ZormBarTest, ARenameWhoseSaveTheDiskRefusesKeepsTheNameAndAlertsTheSave) {
    const std::string failed = std::string(ZormBar::kSaveAlertTitle) + ": " + ZormBar::kSaveFailedAlert;
    for (const int field : {ZormBar::kBankField, ZormBar::kSubBankField, ZormBar::kPresetField}) {
        SCOPED_TRACE(field);
        std::filesystem::remove_all(dataFolder());
        openWith({{"U1", {{"S", {"A", "B"}}}}});
        interface().setParameter(40, 0.3f);
        {
            const ScopedFileFault refusal([](FileOperation operation, std::string_view path) {
                return operation == FileOperation::WriteFile && path.ends_with("Parametres");
            });
            rename(field, "Renamed");
            idle();
        }
        EXPECT_EQ(bar().alertsShown(), std::vector<std::string>{failed});
        EXPECT_TRUE(bar().isModified());
        const int b = interface().currentBank();
        const int s = interface().currentSubBank();
        const std::string names[] = {interface().bankName(b), interface().subBankName(b, s),
                                     interface().presetName(b, s, interface().currentPreset())};
        EXPECT_EQ(names[field == ZormBar::kBankField      ? 0
                        : field == ZormBar::kSubBankField ? 1
                                                          : 2],
                  "Renamed");
        EXPECT_NE(bar().getField(field)->getText().find("Renamed"), std::string::npos);
        plugin.reset();
    }
}

// With the library unwritable, a rename is refused and says so as a refused
// save does: the toolbar's alert and a line in the log; the field shows the
// name the library kept, and no save alert follows.
TEST_F(ZormBarTest, ARenameAnUnwritableLibraryRefusesAlertsAndLogsWhy) {
    const std::string refused = std::string(ZormBar::kAlertTitle) + ": " + ZormBar::kRenameFailedAlert;
    const struct {
        int field;
        const char* kept;
        const char* logged;
    } cases[] = {
        {ZormBar::kBankField, "U1", "Cannot rename the bank \"U1\" to \"Renamed\""},
        {ZormBar::kSubBankField, "S", "Cannot rename the sub-bank \"S\" to \"Renamed\""},
        {ZormBar::kPresetField, "A", "Cannot rename the preset \"A\" to \"Renamed\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        std::filesystem::remove_all(dataFolder());
        openWith({{"U1", {{"S", {"A", "B"}}}}});
        test::CapturingLogger log;
        {
            const ScopedFileFault unwritable([](FileOperation, std::string_view) { return true; });
            rename(c.field, "Renamed");
            idle();
        }
        EXPECT_EQ(bar().alertsShown(), std::vector<std::string>{refused});
        EXPECT_EQ(log.countContaining(c.logged), 1);
        EXPECT_EQ(bar().getField(c.field)->getText(), c.kept);
        const int b = interface().currentBank();
        const int s = interface().currentSubBank();
        EXPECT_EQ(interface().bankName(b), "U1");
        EXPECT_EQ(interface().subBankName(b, s), "S");
        EXPECT_EQ(interface().presetName(b, s, interface().currentPreset()), "A");
        plugin.reset();
    }
}

// A new preset stands with the sound from its first moment: a disk that
// refuses the save's later write of its file leaves the save done, with no
// alert, the mark cleared and the new preset shown, holding the sound.
TEST_F(ZormBarTest, ASaveAsNewPresetWhoseFileTheDiskRefusesOnceItStandsIsDone) {
    openWith({{"U1", {{"S", {"A", "B"}}}}});
    interface().setParameter(40, 0.3f);
    const float saved = interface().getParameter(40);
    {
        const ScopedFileFault refusal([](FileOperation operation, std::string_view path) {
            return operation == FileOperation::ReplaceFile && path == "save\\P0\\B0\\I2\\Parametres";
        });
        COptionMenu* presets = bar().getSaveAsMenu()->getEntry(0)->getSubmenu()->getEntry(0)->getSubmenu();
        choose(presets, 3);  // "New preset..."
        idle();
    }
    EXPECT_TRUE(bar().alertsShown().empty());
    EXPECT_FALSE(bar().isModified());
    ASSERT_EQ(interface().presetCount(0, 0), 3);
    const int made = interface().currentPreset();
    const std::string name = interface().presetName(0, 0, made);
    EXPECT_NE(name, "A");
    EXPECT_NE(name, "B");
    EXPECT_EQ(bar().getField(ZormBar::kPresetField)->getText(), name);
    interface().setParameter(40, 0.7f);
    interface().selectPreset(0, 0, 0);
    interface().selectPreset(0, 0, made);
    EXPECT_EQ(interface().getParameter(40), saved) << "the new preset holds the sound";
    plugin.reset();
}

}  // namespace
}  // namespace ostinar
