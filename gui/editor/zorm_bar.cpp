/*
 * Builds the toolbar from row tables and fixed positions, and turns control changes into calls on
 * the instrument, the panel or the GUI interface. Changes arrive at valueChanged, which dispatches
 * by tag and hands cable, learn and preset tags to their own handlers. In the other direction,
 * parameterChanged and the setters move the controls to match the instrument. The preset menus and
 * names are deferred: construction and requestFullRefresh leave a flag that the next update
 * consumes. The interface may be null, but one that is given must outlive the toolbar, because the
 * destructor unregisters through it.
 */
#include "gui/editor/zorm_bar.h"

#include <cstring>

#include "gui/editor/control_ids.h"
#include "gui/editor/toolbar_table.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/bitmap_cache.h"
#include "platform/widgetkit/buttons.h"
#include "platform/widgetkit/font.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/movie_bitmap.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/slider.h"
#include "platform/widgetkit/text_edit.h"
#include "platform/widgetkit/tooltip_support.h"
#include "plugin/params/parameter_names.h"

namespace ostinar {

namespace {

constexpr int kTooltipDelayMs = 500;
constexpr CColor kFieldColour{255, 224, 0, 255};
constexpr long kCableMenuStyle = kNoTextStyle | kMultipleCheckStyle;

CRect rectOf(const toolbar::Place& p) { return CRect(p.left, p.top, p.right, p.bottom); }

constexpr int kChorusBitmap = 9202;

// The tag is what valueChanged sees and the bitmap is a picture number. The two numberings are
// separate even where they coincide: page 1 uses 9120 for both, while kPrevious has tag 9108 and
// bitmap 9302. In each row frameHeight equals the height of size, for example 11 - 3 = 8 for
// kPrevious.
struct KickRow {
    long tag;
    CRect size;
    int bitmap;
    int frameHeight;
    const char* tooltip;
};
constexpr KickRow kKickRows[] = {
    {ZormBar::kPage1, CRect(877, 1, 907, 23), 9120, 22, "Page 1"},
    {ZormBar::kPage2, CRect(907, 1, 936, 23), 9121, 22, "Page 2"},
    {ZormBar::kPage3, CRect(936, 1, 965, 23), 9122, 22, "Page 3"},
    {ZormBar::kPage4, CRect(966, 1, 995, 23), 9123, 22, "Page 4"},
    {ZormBar::kDecreaseHeight, CRect(995, 0, 1014, 11), 9126, 11, "Decrease window size"},
    {ZormBar::kIncreaseHeight, CRect(995, 11, 1014, 22), 9125, 11, "Increase window size"},
    {ZormBar::kPrevious, CRect(411, 3, 426, 11), 9302, 8, nullptr},
    {ZormBar::kNext, CRect(411, 11, 426, 20), 9303, 9, nullptr},
};

// The page buttons' view modes: page 1 shows the top, page 2 the front panel.
struct PageRow {
    long tag;
    int mode;
};
constexpr PageRow kPages[] = {
    {ZormBar::kPage1, 2}, {ZormBar::kPage2, 1}, {ZormBar::kPage3, 3}, {ZormBar::kPage4, 4}};

// A row's position is also the menu entry's index, the index into cableShown and the number passed
// to showCables, so moving a row means moving the matching initial value of cableShown with it.
struct CableRow {
    const char* title;
    bool checkMark;
    int hiddenIcon;
    int shownIcon;
};
constexpr CableRow kCableRows[ZormBar::kCableEntries] = {
    {"Show all cables", false, 11000, 11001},
    {"Show red cables - VCO related", true, 11100, 11101},
    {"Show yellow cables - VCF related", true, 11200, 11201},
    {"Show green cables - Envelope related", true, 11300, 11301},
    {"Show blue cables - VCA related", true, 11400, 11401},
    {"Show white cables - Other", true, 11500, 11501},
};

// The control number serves twice: as the button's tag and as the parameter that is read, written
// and listened to. Row k describes effectButtons[k], so the table must keep as many rows as that
// array has places.
struct EffectRow {
    int control;
    CRect size;
    int bitmap;
    const char* tooltip;
};
constexpr EffectRow kEffectRows[] = {
    {control::kFilterBankButton, CRect(710, 1, 747, 23), 9200, "Filter"},
    {control::kDelayButton, CRect(747, 1, 784, 23), 9201, "Delay"},
    {control::kChorusButton, CRect(784, 1, 821, 23), kChorusBitmap, "Chorus"},
};

// A button shows lit (1.0) while its effects run, that is while the value
// told for the button is below 0.5.
float litValue(float value) { return value >= 0.5f ? 0.0f : 1.0f; }

}  // namespace

// The controls are built before the toolbar registers as a receptor, so a notification finds its
// button in place. The preset menus are not made here; they wait for the first update.
ZormBar::ZormBar(const CRect& size, CFrame* frame, CBitmap* background, ZormInterface* i, ZormPanel* p)
    : CViewContainer(size, frame, background), interface(i), panel(p) {
    tooltips = std::make_unique<CTooltipSupport>(frame, kTooltipDelayMs);
    if (frame) frame->setTooltipSupport(tooltips.get());
    buildControls(frame);
    if (GuiInterface* gui = interface ? interface->getGui() : nullptr) {
        for (const EffectRow& row : kEffectRows) gui->addReceptor(row.control, this);
        gui->addReceptor(param::CHORUS_PHASER_SELECT, this);
    }
    for (std::size_t k = 0; k < effectButtons.size(); ++k) {
        effectButtons[k]->setValue(interface ? litValue(interface->getParameter(kEffectRows[k].control))
                                             : 1.0f);
        effectButtons[k]->setDirty(true);
    }
    fullRefreshPending = true;
}

ZormBar::~ZormBar() {
    if (GuiInterface* gui = interface ? interface->getGui() : nullptr) {
        for (const EffectRow& row : kEffectRows) gui->removeReceptor(row.control, this);
        gui->removeReceptor(param::CHORUS_PHASER_SELECT, this);
    }
    // The controls go first: the menus they show belong to this toolbar.
    removeAll(true);
    releasePresetMenus();
    // The frame was given a bare pointer to the tooltip support, which is freed with the members
    // right after this body, so it has to be detached here. The comparison leaves alone a support
    // that something else has installed since.
    if (getFrame() && getFrame()->getTooltipSupport() == tooltips.get())
        getFrame()->setTooltipSupport(nullptr);
}

void ZormBar::setTooltip(CView* view, const char* tooltip) {
    // The attribute's size counts the bytes of the text with its closing
    // zero, as every attribute of the kit is given.
    if (tooltip)
        view->setAttribute(kCViewTooltipAttribute, static_cast<long>(std::strlen(tooltip) + 1), tooltip);
}

void ZormBar::buildControls(CFrame* frame) {
    for (const KickRow& row : kKickRows)
        addControl(new CKickButton(row.size, this, row.tag, row.frameHeight, getBitmap(row.bitmap)),
                   row.tooltip);
    midiLamp =
        addControl(new CMovieBitmap(rectOf(toolbar::kMidiLamp), this, kMidiLamp, 2, 10, getBitmap(9300)),
                   "MIDI input activity");
    addControl(new CKickButton(CRect(3, 1, 33, 23), this, kSave, 22, getBitmap(9101)), "Save preset");
    addControl(new CKickButton(CRect(438, 1, 468, 23), this, kImport, 22, getBitmap(9105)), "Import preset");
    auto* exportMenu = addControl(new COptionMenu(rectOf(toolbar::kExportMenu), this, kExport,
                                                  getBitmap(9106), getBitmap(9106), kNoTextStyle),
                                  "Export preset");
    for (const char* entry : {"Bank", "Sub-bank", "Preset"}) exportMenu->addEntry(entry);

    auto field = [this](long tag, const CRect& size, const char* tooltip) {
        auto* edit = addControl(new CTextEdit(size, this, tag, "", getBitmap(9104), 0), tooltip);
        edit->setFont(kNormalFontSmall);
        edit->setFontColor(kFieldColour);
        return edit;
    };
    bankField = field(kBankField, CRect(87, 3, 180, 20), "Bank");
    subBankField = field(kSubBankField, CRect(200, 3, 293, 20), "Sub-bank");
    presetField = field(kPresetField, CRect(312, 3, 405, 20), "Preset");

    midiChannelMenu = addControl(new COptionMenu(rectOf(toolbar::kMidiChannelMenu), this, kMidiChannel,
                                                 getBitmap(9108), getBitmap(9108), 0),
                                 "Input MIDI channel");
    midiChannelMenu->setFont(kNormalFontSmall);
    midiChannelMenu->setFontColor(kFieldColour);
    // Entry 0 is "All" and entry n is channel n, so a channel number serves directly as menu index
    // and as control value.
    midiChannelMenu->addEntry("All");
    for (int c = 1; c <= 16; ++c)
        midiChannelMenu->addEntry(c < 10 ? " " + std::to_string(c) : std::to_string(c));
    // A channel outside 0 to 16 is pulled to the nearest end, so 20 shows as 16; setMidiChannel
    // ignores such a number instead.
    const int channel = interface ? std::clamp(interface->midiChannel(), 0, 16) : 0;
    midiChannelMenu->setCurrent(channel);
    midiChannelMenu->setValue(static_cast<float>(channel));

    tensionSlider =
        addControl(new CHorizontalSlider(rectOf(toolbar::kTensionSlider), this, kTension, 634, 667,
                                         getBitmap(9130), getBitmap(9131), CPoint(0, 0), kLeft),
                   "Cable tension");
    // The handle is drawn as its picture is: the picture's corners carry the
    // field it runs on, so nothing of the key colour is left to cut out, and
    // cutting it would let the track show through the handle.
    tensionSlider->setDrawTransparentHandle(false);

    cableMenu = addControl(new COptionMenu(rectOf(toolbar::kCableMenu), this, kCableMenu, getBitmap(11900),
                                           getBitmap(11901), kCableMenuStyle),
                           "Show / Hide cables");
    for (const CableRow& row : kCableRows) {
        // The first entry starts with its hidden icon and the others with their shown icon,
        // matching the initial values of cableShown. If the two disagreed, the first pick of an
        // entry would leave its icon as it was.
        const int icon = &row == &kCableRows[0] ? row.hiddenIcon : row.shownIcon;
        cableMenu->addEntry(new CMenuItem(
            row.title, row.checkMark ? CMenuItem::kChecked : CMenuItem::kNoFlags, getBitmap(icon)));
    }

    auto* newton = addControl(
        new COnOffButton(rectOf(toolbar::kNewtonButton), this, kNewton, getBitmap(9147)), "Cable Newton");
    newton->setValue(1.0f);
    for (std::size_t k = 0; k < effectButtons.size(); ++k) {
        const EffectRow& row = kEffectRows[k];
        effectButtons[k] =
            addControl(new COnOffButton(row.size, this, row.control, getBitmap(row.bitmap)), row.tooltip);
    }
    buildLearnControls(frame);
}

CTextEdit* ZormBar::getField(int tag) const {
    return tag == kBankField      ? bankField
           : tag == kSubBankField ? subBankField
           : tag == kPresetField  ? presetField
                                  : nullptr;
}

COnOffButton* ZormBar::getEffectButton(int control) const {
    for (std::size_t k = 0; k < effectButtons.size(); ++k)
        if (kEffectRows[k].control == control) return effectButtons[k];
    return nullptr;
}

void ZormBar::valueChanged(CControl* control) {
    if (!control) return;
    ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr;
    // A jack menu still open would answer into a changed tree.
    if (gui && gui->getFrame()) gui->getFrame()->closeOptionMenu(false);
    const long tag = control->getTag();
    const float v = control->getValue();
    // A kick button reports twice per click, with 1 when pressed and 0 when released. Acting on
    // the release alone makes one click change the page or the height once.
    const bool released = v < 0.5f;
    for (const PageRow& page : kPages) {
        if (page.tag != tag) continue;
        // The return below stands outside this test, so the press of a page button is consumed
        // here too. Releasing kPage1 gives setViewMode(2, true).
        if (released && panel) panel->setViewMode(page.mode, true);
        return;
    }
    switch (tag) {
        case kIncreaseHeight:
            if (released && panel) panel->increaseHeight();
            return;
        case kDecreaseHeight:
            if (released && panel) panel->decreaseHeight();
            return;
        case kMidiChannel:
            if (interface) interface->setMidiChannel(static_cast<int>(v));
            return;
        case kTension:
            if (interface) interface->setParameter(control::kCableTension, v);
            return;
        case control::kFilterBankButton:
        case control::kDelayButton:
        case control::kChorusButton:
            if (interface) interface->setParameter(static_cast<int>(tag), v);
            return;
        case kNewton:
            if (gui) gui->setNewtonMode(v > 0.0f);
            return;
        case kCableMenu:
            cableCommand(static_cast<int>(v));
            return;
        case kLearnButton:
        case kLearnMenu:
            learnCommand(control);
            return;
        case kSave:
        case kSaveAs:
        case kImport:
        case kExport:
        case kNext:
        case kPrevious:
        case kBrowse:
        case kBankField:
        case kSubBankField:
        case kPresetField:
            presetCommand(control);
            return;
        default:
            return;
    }
}

// Flips one entry and carries its new state to the icon and to the GUI. Entry 1 starts shown, so
// its first pick stores false, sets icon 11100 and calls showCables(1, false). Picking entry 0
// flips only its own flag here; the flags of the single colours stay as they are.
void ZormBar::cableCommand(int entry) {
    // The menu reports an index; one outside its entries picks nothing.
    if (entry < 0 || entry >= kCableEntries) return;
    const bool shown = !cableShown[static_cast<std::size_t>(entry)];
    cableShown[static_cast<std::size_t>(entry)] = shown;
    const CableRow& row = kCableRows[entry];
    if (CMenuItem* item = cableMenu->getEntry(entry))
        item->setIcon(getBitmap(shown ? row.shownIcon : row.hiddenIcon));
    if (ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr) gui->showCables(entry, shown);
}

void ZormBar::parameterChanged(int id, float value) {
    // This id has no button of its own, so it is handled before the lookup by control number. The
    // chorus button gets its background set and is redrawn, while its lit state stays.
    if (id == param::CHORUS_PHASER_SELECT) {
        if (COnOffButton* chorus = getEffectButton(control::kChorusButton)) {
            chorus->setBackground(getBitmap(kChorusBitmap));
            chorus->setDirty(true);
        }
        return;
    }
    if (COnOffButton* button = getEffectButton(id)) {
        button->setValue(litValue(value));
        button->setDirty(true);
    }
}

// Moves the menu to a channel decided elsewhere and makes no call to the interface. The value is
// set along with the current entry because valueChanged reads the value.
void ZormBar::setMidiChannel(int channel) {
    if (channel < 0 || channel > 16) return;
    midiChannelMenu->setCurrent(channel);
    midiChannelMenu->setValue(static_cast<float>(channel));
    midiChannelMenu->setDirty(true);
}

void ZormBar::updateTensionDisplay() {
    if (!interface) return;
    tensionSlider->setValue(interface->getParameter(control::kCableTension));
    tensionSlider->setDirty(true);
}

// The activity is taken at each call, whether the lamp is lit or not. Activity while it is lit
// keeps it lit for that call but does not move the off time. Lit at 1000, it has the off time
// 1500: a quiet call at 1500 leaves it lit, as the test is strict, and one at 1501 puts it out.
void ZormBar::updateMidiLamp(int64_t now) {
    const bool activity = interface && interface->takeMidiActivity();
    if (activity && !midiLampOn) {
        midiLampOn = true;
        midiLampOffTime = now + kMidiLampMs;
        midiLamp->setValue(1.0f);
        midiLamp->setDirty(true);
    } else if (!activity && midiLampOn && now > midiLampOffTime) {
        midiLampOn = false;
        midiLamp->setValue(0.0f);
        midiLamp->setDirty(true);
    }
}

void ZormBar::update(int64_t nowMs) {
    updateMidiLamp(nowMs);
    showLearnControls();
    if (fullRefreshPending) {
        // The flag is cleared before the work, so a refresh requested while the menus are being
        // rebuilt is kept for the next idle.
        fullRefreshPending = false;
        buildPresetMenus();
        refreshNames();
        invalid();
    }
}

// Only a change of state refreshes the names, so calling this again for further edits costs a
// single test.
void ZormBar::markModified() {
    if (modified) return;
    modified = true;
    refreshNames();
}

void ZormBar::clearModified() {
    if (!modified) return;
    modified = false;
    refreshNames();
}

}  // namespace ostinar
