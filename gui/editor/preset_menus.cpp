// The toolbar's preset library half: the browse and save-as menu trees, the
// bank, sub-bank and preset name fields with the modified mark, and the
// library commands. Every menu is made from the library with a table of what
// each of its entries does and of the library it showed; a command first
// checks that the library still looks so (another instance may have changed
// the shared store since), and otherwise only makes the menus afresh.
#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/zorm_bar.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/info_box.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/text_edit.h"

namespace ostinar {

namespace {

constexpr int kMenuBitmap = 9103;
constexpr int kSaveAsBitmap = 9102;
// The command texts' buffers: an entry names at most this much of an item.
constexpr std::size_t kCommandTextBytes = 1024;

// Cuts the name so that the whole text, closing quote included, has at most 1023 bytes. For
// "Delete bank" the head with its space and quote takes 13 bytes, which leaves 1009 for the name.
std::string commandText(const char* what, const std::string& name) {
    const std::string head = std::string(what) + " \"";
    const std::size_t room = kCommandTextBytes - 1 - head.size() - 1;
    return head + name.substr(0, room) + "\"";
}

// Compares with fixed ASCII ranges, so the answer does not hang on the locale. A space is refused,
// and so is every byte of a multi-byte UTF-8 character.
bool isNameCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '&' ||
           c == '(' || c == ')' || c == '+' || c == '-' || c == '.' || c == '_';
}

}  // namespace

// The alert may be null. A name that is too long fails with the alert left empty, while an empty
// name or a wrong character fails with kInvalidAlert, so a caller must look at the result and not
// at the text alone.
bool isValidPresetName(const std::string& name, std::string* alert) {
    if (alert) alert->clear();
    if (name.size() > static_cast<std::size_t>(ZormBar::kNameLimit)) return false;
    bool valid = !name.empty();
    for (unsigned char c : name) valid = valid && isNameCharacter(c);
    if (!valid && alert) *alert = ZormBar::kInvalidAlert;
    return valid;
}

// The reference a menu is made with belongs to ownedMenus until releasePresetMenus gives it up.
// Showing a menu takes another one with remember.
COptionMenu* ZormBar::makeMenu(long tag, int left, int top, int right, int bottom, int bitmap,
                               const char* tooltip) {
    auto* menu = new COptionMenu(CRect(left, top, right, bottom), this, tag, getBitmap(bitmap),
                                 getBitmap(bitmap), kNoTextStyle);
    setTooltip(menu, tooltip);
    ownedMenus.push_back(menu);
    return menu;
}

// Notes the counts the library has now, which stillHolds later compares; a level the menu does not
// stand in has index -1 and count 0. buildPresetMenus keeps the returned reference while it adds
// more places, so `places` must be a container that leaves references valid when it grows at its
// end, as std::deque does and std::vector does not.
ZormBar::MenuPlace& ZormBar::addPlace(COptionMenu* menu, int bank, int subBank) {
    MenuPlace& place = places.emplace_back();
    place.menu = menu;
    place.bank = bank;
    place.subBank = subBank;
    place.bankCount = interface->bankCount();
    place.subBankCount = bank >= 0 ? interface->subBankCount(bank) : 0;
    place.presetCount = subBank >= 0 ? interface->presetCount(bank, subBank) : 0;
    return place;
}

// Looks the held names up in the library, from bank to sub-bank to preset, each within the level
// found before. A level that is not found stays -1 and so do those below it: a known bank 2 whose
// sub-bank is gone gives {2, -1, -1}.
std::array<int, 3> ZormBar::heldPlace() {
    const std::array<std::string, 3> held = interface->heldNames();
    const std::array<int, 3> position = {interface->currentBank(), interface->currentSubBank(),
                                         interface->currentPreset()};
    std::array<int, 3> place = {-1, -1, -1};
    // The position is tried first while it names the held entry's levels
    // above: the merged bank may list a name twice.
    bool onPosition = true;
    for (std::size_t level = 0; level < 3; ++level) {
        const int b = place[0];
        const int s = place[1];
        const int count = level == 0   ? interface->bankCount()
                          : level == 1 ? interface->subBankCount(b)
                                       : interface->presetCount(b, s);
        const auto named = [&](int k) {
            // The range is checked before the library is asked, because the position may point
            // past the end of a list that has shrunk.
            if (k < 0 || k >= count) return false;
            return (level == 0   ? interface->bankName(k)
                    : level == 1 ? interface->subBankName(b, k)
                                 : interface->presetName(b, s, k)) == held[level];
        };
        // Once a level is off the position, the levels below stay off it too: the position's
        // preset number means nothing in another sub-bank.
        onPosition = onPosition && named(position[level]);
        if (onPosition) {
            place[level] = position[level];
            continue;
        }
        // Without the position to go by, the first entry of that name wins.
        for (int k = 0; k < count && place[level] < 0; ++k)
            if (named(k)) place[level] = k;
        // The next level would be asked for with an index of -1.
        if (place[level] < 0) break;
    }
    return place;
}

// The menu and the actions must grow together, because menuCommand uses the chosen entry's number
// as the index into the actions.
void ZormBar::addEntry(MenuPlace& place, const std::string& title, MenuAction action) {
    place.menu->addEntry(title);
    place.actions.push_back(std::move(action));
}

// A separator takes a number in the menu as well, so it gets an empty action; without it, every
// later entry would run the action of its neighbour.
void ZormBar::addSeparator(MenuPlace& place) {
    place.menu->addSeparator();
    place.actions.emplace_back();
}

ZormBar::MenuPlace* ZormBar::placeOf(const COptionMenu* menu) {
    for (MenuPlace& place : places)
        if (place.menu == menu) return &place;
    return nullptr;
}

// The shown menus leave the bar first, which balances the remember taken when they were added, and
// only then does ownedMenus give up its own references. The pointers and flags are cleared as
// well, so that showCurrentMenus starts afresh with the next menus.
void ZormBar::releasePresetMenus() {
    for (COptionMenu* shown : {shownSubBank, shownPreset}) {
        if (shown) removeView(shown, true);
    }
    if (bankMenuShown) removeView(bankMenu, true);
    if (saveAsMenuShown) removeView(saveAsMenu, true);
    shownSubBank = shownPreset = nullptr;
    bankMenuShown = saveAsMenuShown = false;
    for (COptionMenu* menu : ownedMenus) menu->forget();
    ownedMenus.clear();
    places.clear();
    bankMenu = saveAsMenu = nullptr;
}

// Makes a browse tree over all banks and a save-as tree over the writable ones, with one MenuPlace
// for each menu. The library's entries go in before the commands, so preset p is entry p of its
// menu. Without an interface the old menus are only released.
void ZormBar::buildPresetMenus() {
    releasePresetMenus();
    if (!interface) return;
    // Kept for as long as these menus live: the Delete entries are named from it, and stillHolds
    // checks it again before a deletion.
    menusHeld = heldPlace();
    bankMenu = makeMenu(kBrowse, 77, 3, 87, 20, kMenuBitmap, "Bank");
    saveAsMenu = makeMenu(kSaveAs, 34, 1, 64, 23, kSaveAsBitmap, "Save As");
    MenuPlace& banks = addPlace(bankMenu, -1, -1);
    MenuPlace& saveAsBanks = addPlace(saveAsMenu, -1, -1);
    bool separated = false;
    for (int b = 0; b < banks.bankCount; ++b) {
        COptionMenu* subMenu = makeMenu(kBrowse, 190, 3, 200, 20, kMenuBitmap, "Sub-bank");
        MenuPlace& subBanks = addPlace(subMenu, b, -1);
        const bool writable = interface->isBankWritable(b);
        // A bank that cannot be written has no save-as menus; their pointers stay null, and the
        // checks below skip them.
        COptionMenu* saveAsSubMenu =
            writable ? makeMenu(kSaveAs, 190, 3, 200, 20, kMenuBitmap, nullptr) : nullptr;
        MenuPlace* saveAsSubBanks = writable ? &addPlace(saveAsSubMenu, b, -1) : nullptr;
        for (int s = 0; s < subBanks.subBankCount; ++s) {
            const std::string subName = interface->subBankName(b, s);
            COptionMenu* presetMenu = makeMenu(kBrowse, 302, 3, 312, 20, kMenuBitmap, "Preset");
            MenuPlace& presets = addPlace(presetMenu, b, s);
            COptionMenu* saveAsPresetMenu =
                writable ? makeMenu(kSaveAs, 302, 3, 312, 20, kMenuBitmap, "Save As") : nullptr;
            MenuPlace* saveAsPresets = writable ? &addPlace(saveAsPresetMenu, b, s) : nullptr;
            for (int p = 0; p < presets.presetCount; ++p) {
                const std::string name = interface->presetName(b, s, p);
                addEntry(presets, name, {MenuAction::Kind::Select, p, name});
                if (saveAsPresets) addEntry(*saveAsPresets, name, {MenuAction::Kind::SaveAs, p, name});
            }
            subMenu->addEntry(presetMenu, subName);
            // The entry only opens the preset menu, yet it needs its empty action to keep the
            // numbers in step.
            subBanks.actions.emplace_back();
            if (saveAsPresets) {
                addSeparator(*saveAsPresets);
                // With three presets the entries 0 to 2 are the presets, 3 is the separator and 4
                // is this command.
                addEntry(*saveAsPresets, "New preset...", {MenuAction::Kind::SaveAsNewPreset, -1, {}});
                saveAsSubMenu->addEntry(saveAsPresetMenu, subName);
                saveAsSubBanks->actions.emplace_back();
            }
        }
        if (writable) {
            // One separator goes in before the first writable bank. After two factory banks it is
            // entry 2 and the first writable bank is entry 3, so from there on an entry's number
            // is no longer its bank's.
            if (!separated) {
                addSeparator(banks);
                separated = true;
            }
            addSeparator(*saveAsSubBanks);
            addEntry(*saveAsSubBanks, "New sub-bank...", {MenuAction::Kind::SaveAsNewSubBank, -1, {}});
            saveAsMenu->addEntry(saveAsSubMenu, interface->bankName(b));
            saveAsBanks.actions.emplace_back();
        }
        bankMenu->addEntry(subMenu, interface->bankName(b));
        banks.actions.emplace_back();
    }
    addSeparator(saveAsBanks);
    addEntry(saveAsBanks, "New bank...", {MenuAction::Kind::SaveAsNewBank, -1, {}});
    showCurrentMenus();
    refreshMenuCommands();
}

// Adds the New and Delete commands at the end of the browse menus. It removes nothing, so it may
// run only once on each set of menus; a second run would list the commands twice.
void ZormBar::refreshMenuCommands() {
    // The Delete entries name the entry whose sound the instance holds, not
    // whatever the position's numbers name since another process changed the
    // library; none for a level the library lost.
    const auto [cb, cs, cp] = menusHeld;
    const bool currentWritable = cb >= 0 && interface->isBankWritable(cb);
    for (MenuPlace& place : places) {
        // The save-as menus got their commands while they were built.
        if (place.menu->getTag() != kBrowse) continue;
        const bool writable = place.bank >= 0 && interface->isBankWritable(place.bank);
        if (place.menu == bankMenu) {
            addSeparator(place);
            // Offered whatever bank is held, since a new bank needs no writable one to go into.
            addEntry(place, "New bank...", {MenuAction::Kind::NewBank, -1, {}});
            if (currentWritable) {
                addSeparator(place);
                const std::string name = interface->bankName(cb);
                addEntry(place, commandText("Delete bank", name), {MenuAction::Kind::DeleteBank, -1, name});
            }
        } else if (place.subBank < 0) {
            if (!writable) continue;
            addSeparator(place);
            addEntry(place, "New sub-bank...", {MenuAction::Kind::NewSubBank, -1, {}});
            // Only the menu of the held bank can delete a sub-bank, and only the held one. The
            // action carries no index; runAction takes it from menusHeld.
            if (place.bank == cb && cs >= 0) {
                addSeparator(place);
                const std::string name = interface->subBankName(cb, cs);
                addEntry(place, commandText("Delete sub bank", name),
                         {MenuAction::Kind::DeleteSubBank, -1, name});
            }
        } else {
            if (!writable) continue;
            addSeparator(place);
            addEntry(place, "New preset...", {MenuAction::Kind::NewPreset, -1, {}});
            // All three levels must be the held ones, so at most one preset menu gets this entry.
            if (place.bank == cb && place.subBank == cs && cp >= 0) {
                addSeparator(place);
                const std::string name = interface->presetName(cb, cs, cp);
                addEntry(place, commandText("Delete preset", name),
                         {MenuAction::Kind::DeletePreset, cp, name});
            }
        }
    }
}

// Swaps the menu in one slot of the bar; null only takes the old one down. The remember gives the
// bar a reference of its own, so that removing the view later leaves the one in ownedMenus alone
// and the menu can be shown again.
void ZormBar::showMenu(COptionMenu*& shown, COptionMenu* wanted) {
    if (shown == wanted) return;
    if (shown) removeView(shown, true);
    shown = wanted;
    if (shown) {
        shown->remember();
        addView(shown);
    }
}

// Puts the bank and save-as menus up once after each build, and swaps the sub-bank and preset
// menus for those of the current position. All sub-bank menus share one rectangle, and so do all
// preset menus, hence one of each at a time.
void ZormBar::showCurrentMenus() {
    if (!bankMenuShown && bankMenu) {
        bankMenu->remember();
        addView(bankMenu);
        bankMenuShown = true;
    }
    if (!saveAsMenuShown && saveAsMenu) {
        saveAsMenu->remember();
        addView(saveAsMenu);
        saveAsMenuShown = true;
    }
    const int cb = interface->currentBank();
    const int cs = interface->currentSubBank();
    COptionMenu* subBanks = nullptr;
    COptionMenu* presets = nullptr;
    for (const MenuPlace& place : places) {
        // Save-as menus have places with the same bank and sub-bank numbers, so the tag has to
        // tell them apart.
        if (place.menu->getTag() != kBrowse || place.bank != cb) continue;
        if (place.subBank < 0) subBanks = place.menu;
        if (place.subBank == cs) presets = place.menu;
    }
    // Where the position matches no place the pointer is still null, and the slot is left empty.
    showMenu(shownSubBank, subBanks);
    showMenu(shownPreset, presets);
}

void ZormBar::refreshNames() {
    if (!interface) return;
    // The names of the sound that plays, which a save goes to, even when the
    // library lost that entry and the position names another now.
    const auto [bank, subBank, preset] = interface->heldNames();
    bankField->setText(bank);
    subBankField->setText(subBank);
    // A modified preset "Pad" reads "* Pad".
    presetField->setText(modified ? "* " + preset : preset);
    for (CView* field : {static_cast<CView*>(bankField), static_cast<CView*>(subBankField),
                         static_cast<CView*>(presetField)})
        field->setDirty(true);
}

// Sorts the controls' messages by tag. What the value means depends on the control: save and
// import act on a value above 0, previous and next on one below 0.5, and for the menus and export
// it is the number of the chosen entry.
void ZormBar::presetCommand(CControl* control) {
    const long tag = control->getTag();
    const float v = control->getValue();
    switch (tag) {
        case kSave:
            if (v <= 0.0f) return;
            if (!interface->isBankWritable(interface->currentBank())) {
                // Nothing is saved in a factory bank; the mark stays.
                showAlert(kFactorySaveAlert, kSaveAlertTitle);
                return;
            }
            // A failed save is reported, and the refresh is asked for either way.
            reportSaveResult(interface->savePreset());
            fullRefreshPending = true;
            return;
        case kImport:
            if (v > 0.0f) {
                interface->importBank();
                fullRefreshPending = true;
            }
            return;
        case kExport:
            chooseExport(static_cast<int>(v));
            return;
        case kPrevious:
            if (v < 0.5f) interface->previousPreset();
            return;
        case kNext:
            if (v < 0.5f) interface->nextPreset();
            return;
        case kBrowse:
        case kSaveAs:
            menuCommand(static_cast<COptionMenu*>(control), static_cast<int>(v));
            return;
        default:
            // Every other tag is taken for a name field; rename ignores one that has no field.
            rename(tag);
            return;
    }
}

// Entries 0, 1 and 2 export the current bank, sub-bank and preset; any other number does nothing.
void ZormBar::chooseExport(int entry) {
    if (entry == 0) {
        interface->exportBank();
    } else if (entry == 1) {
        interface->exportSubBank();
    } else if (entry == 2) {
        interface->exportPreset();
    }
}

// Finds what the chosen entry stands for, checks that the library still matches and runs it. The
// refresh is only marked as pending, because rebuilding here would release the menu whose command
// is being handled.
void ZormBar::menuCommand(COptionMenu* menu, int entry) {
    MenuPlace* place = placeOf(menu);
    if (!place || entry < 0 || entry >= static_cast<int>(place->actions.size())) return;
    const MenuAction action = place->actions[static_cast<std::size_t>(entry)];
    // Separators and entries that open a sub-menu end here, without a refresh.
    if (action.kind == MenuAction::Kind::None) return;
    // The place and the action are copies, so the command does not lean on table entries that a
    // rebuild would clear.
    const MenuPlace where = *place;
    if (stillHolds(where, action)) reportSaveResult(runAction(where, action));
    // The menus are made afresh after every command, and after a refused one.
    fullRefreshPending = true;
}

// Compares the counts first and then the name at the entry's index. If the menu showed A, B, C and
// another instance has since made it A, C, D, the count is still 3, but index 1 now reads C
// instead of B and the command is refused.
bool ZormBar::stillHolds(const MenuPlace& place, const MenuAction& action) {
    if (interface->bankCount() != place.bankCount) return false;
    if (place.bank >= 0 && interface->subBankCount(place.bank) != place.subBankCount) return false;
    if (place.subBank >= 0 && interface->presetCount(place.bank, place.subBank) != place.presetCount)
        return false;
    switch (action.kind) {
        case MenuAction::Kind::Select:
        case MenuAction::Kind::SaveAs:
            return interface->presetName(place.bank, place.subBank, action.preset) == action.name;
        case MenuAction::Kind::DeleteBank:
        case MenuAction::Kind::DeleteSubBank:
        case MenuAction::Kind::DeletePreset:
            // The held entry as the menus named it, still there under that name.
            return heldPlace() == menusHeld && deletedName(action) == action.name;
        default:
            // The New entries name nothing that could have moved, so the counts are enough.
            return true;
    }
}

// Reads the name now standing at the held place. Any kind but the first two is taken for a preset,
// so it is to be called for Delete actions only.
std::string ZormBar::deletedName(const MenuAction& action) {
    const auto [b, s, p] = menusHeld;
    if (action.kind == MenuAction::Kind::DeleteBank) return interface->bankName(b);
    if (action.kind == MenuAction::Kind::DeleteSubBank) return interface->subBankName(b, s);
    return interface->presetName(b, s, p);
}

// Returns 0 for success and also for the commands that report no result; menuCommand passes any
// other code to reportSaveResult.
int ZormBar::runAction(const MenuPlace& place, const MenuAction& action) {
    const int b = place.bank;
    const int s = place.subBank;
    switch (action.kind) {
        case MenuAction::Kind::Select:
            interface->selectPreset(b, s, action.preset);
            return 0;
        case MenuAction::Kind::SaveAs:
            return interface->saveAs(b, s, action.preset);
        case MenuAction::Kind::NewBank:
            return interface->newBank();
        case MenuAction::Kind::NewSubBank:
            return interface->newSubBank(b);
        case MenuAction::Kind::NewPreset:
            return interface->newPreset(b, s);
        case MenuAction::Kind::DeleteBank:
            // The entry stands in the top menu, whose place has bank -1, so the bank comes from
            // menusHeld.
            interface->deleteBank(menusHeld[0]);
            return 0;
        case MenuAction::Kind::DeleteSubBank:
            // The menu's place gives the bank, but its sub-bank is -1.
            interface->deleteSubBank(b, menusHeld[1]);
            return 0;
        case MenuAction::Kind::DeletePreset:
            interface->deletePreset(b, s, action.preset);
            return 0;
        case MenuAction::Kind::SaveAsNewBank:
            // The count is the index just past the last entry: with banks 0 to 4 the sound goes to
            // bank 5, as its first preset. The two cases below do the same one and two levels
            // down.
            return interface->saveAs(interface->bankCount(), 0, 0);
        case MenuAction::Kind::SaveAsNewSubBank:
            return interface->saveAs(b, interface->subBankCount(b), 0);
        case MenuAction::Kind::SaveAsNewPreset:
            return interface->saveAs(b, s, interface->presetCount(b, s));
        case MenuAction::Kind::None:
            return 0;
    }
    return 0;
}

void ZormBar::reportSaveResult(int result) {
    if (result != 0) showAlert(kSaveFailedAlert, kSaveAlertTitle);
}

// Takes the text of a name field as the new name of the current bank, sub-bank or preset. The
// checks run in order, writable, not taken, valid, and the first that fails gives the only alert;
// the library is touched only after all three.
void ZormBar::rename(long tag) {
    CTextEdit* field = getField(static_cast<int>(tag));
    if (!field || !interface) return;
    const int b = interface->currentBank();
    const int s = interface->currentSubBank();
    if (!interface->isBankWritable(b)) {
        showAlert(kFactoryAlert);
    } else {
        // The name is read as far as the names go: a longer text keeps its
        // first characters rather than being refused without a word.
        const std::string name = field->getText().substr(0, kNameLimit);
        // A name must be free only among its neighbours: a sub-bank's within its bank, a preset's
        // within its sub-bank.
        const bool taken = tag == kBankField      ? interface->isBankNameTaken(name)
                           : tag == kSubBankField ? interface->isSubBankNameTaken(b, name)
                                                  : interface->isPresetNameTaken(b, s, name);
        std::string refusal;
        if (taken) {
            showAlert(kTakenAlert);
        } else if (!isValidPresetName(name, &refusal)) {
            if (!refusal.empty()) showAlert(refusal);
        } else {
            const RenameResult result = tag == kBankField ? interface->renameBank(b, name)
                                        : tag == kSubBankField
                                            ? interface->renameSubBank(b, s, name)
                                            : interface->renamePreset(b, s, interface->currentPreset(), name);
            // The two results are told apart, since a refused rename leaves the old name while a
            // refused save does not.
            if (result.renamed != 0) {
                reportRenameRefused(tag, name, result.renamed);
            } else if (result.saveRefused()) {
                // The rename stands when only the save of the sound behind it was refused.
                reportSaveResult(result.saved);
            }
            fullRefreshPending = true;
        }
    }
    // Runs after a refusal too, so that the typed text gives way to the name really held.
    refreshNames();
}

void ZormBar::reportRenameRefused(long tag, const std::string& name, int failure) {
    // The fields' tags run bank, sub-bank, preset, as the names held do.
    static_assert(kSubBankField == kBankField + 1 && kPresetField == kBankField + 2);
    static constexpr const char* kLevels[] = {"bank", "sub-bank", "preset"};
    // For the sub-bank field this is 1, which picks both the word "sub-bank" and the second held
    // name. Only the three name fields' tags keep it within range.
    const auto level = static_cast<std::size_t>(tag - kBankField);
    const std::string kept = interface->heldNames()[level];
    // The names go through fromUTF8 because juce::String's plain const char* constructor is meant
    // for ASCII.
    juce::Logger::writeToLog(juce::String("Cannot rename the ") + kLevels[level] + " \"" +
                             juce::String::fromUTF8(kept.c_str()) + "\" to \"" +
                             juce::String::fromUTF8(name.c_str()) + "\": the library refused it (code " +
                             juce::String(failure) + ")");
    showAlert(kRenameFailedAlert);
}

void ZormBar::showAlert(const std::string& message, const char* title) {
    // Recorded before the window is looked for, so the message is kept even where no box can be
    // shown.
    alerts.push_back(std::string(title) + ": " + message);
    // Offscreen editors (tests) have no desktop to show a box on.
    if (juce::Component* window = getFrame() ? getFrame()->getDesktopComponent() : nullptr)
        showInfoBox(window, title, juce::String::fromUTF8(message.c_str()));
}

}  // namespace ostinar
