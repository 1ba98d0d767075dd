#pragma once
// The toolbar: the 24-pixel strip above the scrolling patch panel. Preset
// library controls (save, save as, import, export, previous and next, the
// bank, sub-bank and preset menus and name fields), the MIDI input channel
// with its activity lamp, the page and window-size buttons, the cable
// tension, display and physics controls, the three effect buttons, and the
// MIDI-learn menu and button. It is
// a kit container in the editor's window beside the widget frame, so its
// controls are kit controls dispatched by tag.
//
// Threads: the GUI thread only (the editor hands it what other threads told).

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "controlmap/learn_menu_support.h"
#include "gui/toolkit/a_parameter_receptor.h"
#include "platform/widgetkit/view_container.h"

namespace ostinar {

class CHorizontalSlider;
class CMovieBitmap;
class COnOffButton;
class COptionMenu;
class CTextEdit;
class CTooltipSupport;
class ZormInterface;
class ZormPanel;

// A preset, sub-bank or bank name the fields accept: 1 to 255 characters of
// A-Z a-z 0-9 & ( ) + - . _ ; `alert` receives the refusal shown to the user
// (empty when a name reaching 256 characters is refused silently).
bool isValidPresetName(const std::string& name, std::string* alert = nullptr);

class ZormBar : public CViewContainer,
                public CControlListener,
                public AParameterReceptor,
                public LearnMenuSupportListener {
public:
    // Tags of the controls.
    enum Tag : long {
        kPage1 = 9120,
        kPage2 = 9121,
        kPage3 = 9122,
        kPage4 = 9123,
        kIncreaseHeight = 9125,
        kDecreaseHeight = 9126,
        kPrevious = 9108,
        kNext = 9107,
        kMidiLamp = 40,
        kSave = 9101,
        kImport = 9105,
        kExport = 9106,
        kSaveAs = 15,
        kBrowse = 9111,
        kBankField = 20,
        kSubBankField = 21,
        kPresetField = 22,
        kMidiChannel = 9110,
        kTension = 30,
        kCableMenu = 9114,
        kNewton = 1507,
        kLearnButton = LearnMenuSupport::kLearnButtonTag,
        kLearnMenu = LearnMenuSupport::kMenuTag,
    };
    static constexpr int kCableEntries = 6;
    static constexpr int kMidiLampMs = 500;
    static constexpr int kNameLimit = 255;

    // The alerts of the name fields.
    static constexpr const char* kAlertTitle = "Unable to rename";
    static constexpr const char* kFactoryAlert = "You cannot rename factory presets";
    static constexpr const char* kTakenAlert = "This name is already taken. Please choose another one.";
    static constexpr const char* kInvalidAlert = "This name contains invalid characters";
    static constexpr const char* kRenameFailedAlert =
        "The name could not be changed: the library refused it (the disk may be full or read-only, or "
        "another program changed the library). The name stays as it was.";
    // The alerts of a save that wrote nothing.
    static constexpr const char* kSaveAlertTitle = "Unable to save";
    static constexpr const char* kFactorySaveAlert =
        "This bank is read-only (factory presets, or the \"All\" bank), so nothing was saved. Use Save As to "
        "keep this sound in one of your banks.";
    static constexpr const char* kSaveFailedAlert =
        "The preset could not be saved: the library refused it (the disk may be full or read-only, or "
        "another program changed the library). Your changes are still here, marked modified.";

    ZormBar(const CRect& size, CFrame* frame, CBitmap* background, ZormInterface* interface,
            ZormPanel* panel);
    ~ZormBar() override;

    void valueChanged(CControl* control) override;
    // Once per editor idle: the MIDI lamp and a pending rebuild of the menus.
    void update(int64_t nowMs);
    void parameterChanged(int id, float value) override;
    void learnStateChanged(float) override {}
    void setMidiChannel(int channel);
    void updateTensionDisplay();
    void markModified();
    void clearModified();
    void requestFullRefresh() { fullRefreshPending = true; }
    // The learn menu asks a name or learning was switched off: the learn window closes.
    void learnMenuActivity() override;

    // ---- Read-outs (tests and the editor) ----
    bool isModified() const { return modified; }
    bool isRefreshPending() const { return fullRefreshPending; }
    COptionMenu* getBankMenu() const { return bankMenu; }
    COptionMenu* getSaveAsMenu() const { return saveAsMenu; }
    COptionMenu* getCableMenu() const { return cableMenu; }
    CHorizontalSlider* getTensionSlider() const { return tensionSlider; }
    COptionMenu* getMidiChannelMenu() const { return midiChannelMenu; }
    CMovieBitmap* getMidiLamp() const { return midiLamp; }
    COptionMenu* getLearnMenu() const { return learnMenu; }
    COnOffButton* getLearnButton() const { return learnButton; }
    CTextEdit* getField(int tag) const;
    COnOffButton* getEffectButton(int control) const;
    bool isCableShown(int entry) const { return entry >= 0 && entry < kCableEntries && cableShown[entry]; }
    // The alerts shown so far, each "title: message" (tests read them).
    const std::vector<std::string>& alertsShown() const { return alerts; }
    // The menus shown on the toolbar now, and the one under a control tag.
    COptionMenu* shownSubBankMenu() const { return shownSubBank; }
    COptionMenu* shownPresetMenu() const { return shownPreset; }

private:
    // What an entry of a library menu does, kept beside the menu as it is
    // made, with the library as it was then.
    struct MenuAction {
        enum class Kind {
            None,
            Select,
            SaveAs,
            NewBank,
            NewSubBank,
            NewPreset,
            DeleteBank,
            DeleteSubBank,
            DeletePreset,
            SaveAsNewBank,
            SaveAsNewSubBank,
            SaveAsNewPreset,
        };
        Kind kind = Kind::None;
        int preset = -1;
        std::string name;  // the library's name of the entry's item
    };
    struct MenuPlace {
        COptionMenu* menu;
        int bank;
        int subBank;
        // The library as the menu showed it: counts.
        int bankCount;
        int subBankCount;
        int presetCount;
        std::vector<MenuAction> actions;  // one per entry, in entry order
    };

    void buildControls(CFrame* frame);
    // Gives the view its tooltip text (none when null).
    static void setTooltip(CView* view, const char* tooltip);
    // Adds the control with its tooltip (none when null).
    template <typename Control>
    Control* addControl(Control* control, const char* tooltip) {
        setTooltip(control, tooltip);
        addView(control);
        return control;
    }

    // ---- Preset menus and fields (preset_menus.cpp) ----
    void buildPresetMenus();
    void releasePresetMenus();
    COptionMenu* makeMenu(long tag, int left, int top, int right, int bottom, int bitmap,
                          const char* tooltip);
    void showCurrentMenus();
    void showMenu(COptionMenu*& shown, COptionMenu* wanted);
    void refreshMenuCommands();
    void refreshNames();
    void presetCommand(CControl* control);
    void menuCommand(COptionMenu* menu, int entry);
    MenuPlace& addPlace(COptionMenu* menu, int bank, int subBank);
    void addEntry(MenuPlace& place, const std::string& title, MenuAction action);
    void addSeparator(MenuPlace& place);
    // 0, or the failure of a command that creates or saves.
    int runAction(const MenuPlace& place, const MenuAction& action);
    bool stillHolds(const MenuPlace& place, const MenuAction& action);
    // The bank, sub-bank and preset numbers of the entry named as the sound
    // the instance holds (the names the fields show), the current position
    // first; -1 from the level the library no longer holds by that name.
    std::array<int, 3> heldPlace();
    // The library's name now of the held entry a Delete entry deletes.
    std::string deletedName(const MenuAction& action);
    MenuPlace* placeOf(const COptionMenu* menu);
    void rename(long tag);
    // The library kept the old name: the log and the alert say so.
    void reportRenameRefused(long tag, const std::string& name, int failure);
    void showAlert(const std::string& message, const char* title = kAlertTitle);
    // Tells the user that a save or a new entry wrote nothing.
    void reportSaveResult(int result);
    void chooseExport(int entry);

    // ---- MIDI-learn controls (learn_controls.cpp) ----
    void buildLearnControls(CFrame* frame);
    void learnCommand(CControl* control);
    // The menu's entries and the button's value as the learn support has them.
    void showLearnControls();

    void cableCommand(int entry);
    void updateMidiLamp(int64_t nowMs);

    ZormInterface* interface;
    ZormPanel* panel;
    std::unique_ptr<CTooltipSupport> tooltips;
    CMovieBitmap* midiLamp = nullptr;
    bool midiLampOn = false;
    int64_t midiLampOffTime = 0;
    COptionMenu* midiChannelMenu = nullptr;
    CHorizontalSlider* tensionSlider = nullptr;
    COptionMenu* cableMenu = nullptr;
    std::array<bool, kCableEntries> cableShown{false, true, true, true, true, true};
    std::array<COnOffButton*, 3> effectButtons{};
    // The dialogs go after the support that asks them.
    std::unique_ptr<LearnMenuDialogs> learnDialogs;
    std::unique_ptr<LearnMenuSupport> learnSupport;
    COptionMenu* learnMenu = nullptr;
    COnOffButton* learnButton = nullptr;
    int learnRevisionShown = -1;
    bool modified = false;
    bool fullRefreshPending = true;

    // Menus made from the library (owned: one reference each), the places
    // they stand for, and the four shown as views.
    COptionMenu* bankMenu = nullptr;
    COptionMenu* saveAsMenu = nullptr;
    std::vector<COptionMenu*> ownedMenus;
    std::deque<MenuPlace> places;  // stable while menus are made inside menus
    // heldPlace() when the menus were last made: their Delete entries name it.
    std::array<int, 3> menusHeld{-1, -1, -1};
    COptionMenu* shownSubBank = nullptr;
    COptionMenu* shownPreset = nullptr;
    bool bankMenuShown = false;
    bool saveAsMenuShown = false;
    CTextEdit* bankField = nullptr;
    CTextEdit* subBankField = nullptr;
    CTextEdit* presetField = nullptr;
    std::vector<std::string> alerts;
};

}  // namespace ostinar
