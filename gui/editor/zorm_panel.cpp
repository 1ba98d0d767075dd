/*
 * Forms the root of the patch panel: three child panels over one background, with view modes that
 * scroll to a page or shrink the window to the keyboard. The saved height and the view mode
 * together decide the window size and the scroll position. A mode change takes effect at once or,
 * when deferred, at the next idle, before the children's own idle runs. Height steps keep a page
 * view on its page.
 */
#include "gui/editor/zorm_panel.h"

#include "gui/editor/page_tops.h"
#include "gui/editor/window_height.h"
#include "gui/editor/zorm_connection_manager.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/editor/zorm_keyboard_panel.h"
#include "gui/editor/zorm_sequencer_panel.h"
#include "gui/toolkit/a_frame.h"
#include "platform/widgetkit/bitmap.h"
#include "presets/preferences.h"

namespace ostinar {

namespace {

constexpr int kBackgroundBitmap = 2003;
constexpr int kKeyboardOnlyMode = 4;
constexpr int kNoChildX = 5;
constexpr int kNoChildY = 5;

// Virtual keys of the keypad.
constexpr unsigned char kKeypad1 = 25;
constexpr unsigned char kKeypad2 = 26;
constexpr unsigned char kKeypad3 = 27;
constexpr unsigned char kKeypadPlus = 35;
constexpr unsigned char kKeypadMinus = 37;

}  // namespace

ZormPanel::ZormPanel(AFrame* f, ZormInterface* i, ZormGuiInterface* g, ZormConnectionManager* connections,
                     int windowHeight)
    : ACablePanel(i, g, connections),
      frame(f),
      interface(i),
      gui(g),
      background(g ? g->getBitmap(kBackgroundBitmap) : nullptr),
      savedWindowHeight(windowHeight) {
    setBounds(0, 0, window::kWidth, window::kPanelHeight);
    auto design = std::make_unique<ZormDesignPanel>(interface);
    design->setBounds(ZormDesignPanel::kX, ZormDesignPanel::kY, ZormDesignPanel::kWidth,
                      ZormDesignPanel::kHeight);
    designPanel = add(std::move(design));
    auto sequencer = std::make_unique<ZormSequencerPanel>(interface);
    sequencer->setBounds(14, 9, 1002, 323);
    sequencerPanel = add(std::move(sequencer));
    auto keyboard = std::make_unique<ZormKeyboardPanel>(interface, gui);
    keyboard->setBounds(0, 1013, 1016, 347);
    keyboardPanel = add(std::move(keyboard));
    if (gui) gui->setPanel(this);
    // A press where no child lies: no cable is selected and no child keeps the focus.
    ACablePanel::mouseDown(kNoChildX, kNoChildY, 0);
}

ZormPanel::~ZormPanel() {
    // A panel registered since in this one's place is left alone.
    if (gui && gui->getPanel() == this) gui->setPanel(nullptr);
}

void ZormPanel::setViewMode(int mode, bool deferred) {
    if (deferred) {
        // There is one slot, so a second deferred request before the next idle replaces the first.
        pendingViewMode = mode;
        viewModePending = true;
        return;
    }
    // Only entering or leaving keyboard-only mode resizes the window; going from 1 to 3 does not.
    // Entering leaves savedWindowHeight untouched, so going from 4 back to 2 restores the earlier
    // height.
    if (mode == kKeyboardOnlyMode && viewMode != kKeyboardOnlyMode) {
        setWindowHeight(window::kKeyboardOnlyHeight);
    } else if (mode != kKeyboardOnlyMode && viewMode == kKeyboardOnlyMode) {
        setWindowHeight(savedWindowHeight);
    }
    // Scrolling follows the resize and uses the height of the new mode, since viewMode still holds
    // the old one. A mode without a band does not scroll but is still stored.
    if (const Band* band = bandOf(mode); band && gui) {
        gui->setScrollEnabled(band->scrolling);
        gui->scrollTo(window::pageTop(band->scroll, heightOf(mode)));
    }
    viewMode = mode;
}

// The table is static, so the returned pointer outlives the call; stepHeight keeps one across a
// resize. A mode outside 1..4 gives null.
const ZormPanel::Band* ZormPanel::bandOf(int mode) {
    static constexpr Band kBands[] = {
        {1, true, kFrontScroll},
        {2, true, kTopScroll},
        {3, true, kKeyboardScroll},
        {kKeyboardOnlyMode, false, kKeyboardScroll},
    };
    for (const Band& band : kBands) {
        if (band.mode == mode) return &band;
    }
    return nullptr;
}

int ZormPanel::heightOf(int mode) const {
    return mode == kKeyboardOnlyMode ? window::kKeyboardOnlyHeight : savedWindowHeight;
}

void ZormPanel::setWindowHeight(int height) {
    if (frame) {
        frame->setViewSize(window::kWidth, height);
        frame->setHeight(height - window::kToolbarHeight);
    }
    if (interface) interface->sizeWindow(window::kWidth, height);
    if (auto* preferences = getPreferences()) preferences->setValue(kWindowHeightPreference, height);
}

void ZormPanel::stepHeight(int height) {
    // The keyboard-only height is fixed, so a step there changes neither the window nor the saved
    // height.
    if (viewMode == kKeyboardOnlyMode) return;
    // A view a page button left stays that page's view at the new height;
    // one scrolled elsewhere only keeps inside the panel.
    const Band* band = bandOf(viewMode);
    // Must be worked out before the height changes: a page's top depends on the height, so the
    // present offset can only be matched against the old one.
    const bool onPage =
        band && frame && frame->getScrollOffset() == window::pageTop(band->scroll, savedWindowHeight);
    savedWindowHeight = height;
    setWindowHeight(savedWindowHeight);
    if (onPage && gui) gui->scrollTo(window::pageTop(band->scroll, savedWindowHeight));
}

void ZormPanel::decreaseHeight() { stepHeight(window::stepDown(savedWindowHeight)); }

void ZormPanel::increaseHeight() { stepHeight(window::stepUp(savedWindowHeight)); }

void ZormPanel::idle() {
    if (viewModePending) {
        // Cleared first, so a request deferred during the change is kept for the next idle.
        viewModePending = false;
        setViewMode(pendingViewMode, false);
    }
    if (interface) interface->readIdleTicks();
    ACablePanel::idle();
}

bool ZormPanel::keyDown(const VstKeyCode& key) {
    // The five keypad keys count as handled even without an interface; other keys go to the cable
    // panel.
    switch (key.virt) {
        case kKeypad1:
            setViewMode(1, false);
            return true;
        case kKeypad2:
            setViewMode(2, false);
            return true;
        case kKeypad3:
            setViewMode(3, false);
            return true;
        case kKeypadPlus:
            if (interface) interface->nextPreset();
            return true;
        case kKeypadMinus:
            if (interface) interface->previousPreset();
            return true;
        default:
            return ACablePanel::keyDown(key);
    }
}

void ZormPanel::drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                               uint8_t alpha) {
    if (background) background->drawAlphaBlend(context, area, offset, alpha);
}

}  // namespace ostinar
