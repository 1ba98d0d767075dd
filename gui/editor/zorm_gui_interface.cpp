/*
 * Carries parameter values to the widgets and toolbar commands to the panel and frame. A value
 * arrives in show, which picks the receptors and hands it on through tell; effect buttons also
 * need a look back at the instrument, since their light depends on two parameters. The style
 * tables are filled from static rows, with bitmaps from the shared cache. Toolbar, panel, frame
 * and displays are borrowed pointers that may be null at any time, so a relay without its target
 * does nothing.
 */
#include "gui/editor/zorm_gui_interface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <vector>

#include "gui/editor/control_ids.h"
#include "gui/editor/zorm_bar.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/editor/shared_style_table.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/instrument_interface.h"

namespace ostinar {

namespace {

using namespace shared_styles;

// Switch rows carry no frame count of their own, unlike jack and knob rows, so this one holds for
// the whole switch table.
constexpr int kSwitchFrames = 2;

// Counts across all editors in the process; atomic, so interfaces built or destroyed on different
// threads still leave a right total.
std::atomic<int> guiInstanceCount{0};

}  // namespace

ZormGuiInterface::ZormGuiInterface(ParameterMailbox* mailbox) : GuiInterface(mailbox) { ++guiInstanceCount; }

ZormGuiInterface::~ZormGuiInterface() { --guiInstanceCount; }

int ZormGuiInterface::instanceCount() { return guiInstanceCount.load(); }

void ZormGuiInterface::show(int id, float value) {
    constexpr auto kValue = ParameterMailbox::Kind::Value;
    if (const int composite = control::compositeShowing(id); composite >= 0) {
        tell(kValue, composite, value);
        return;
    }
    tell(kValue, id, value);
    if (const control::EffectButton* button = control::effectButtonOfParameter(id)) {
        InstrumentInterface* instrument = getInstrument();
        // Both buses are read back because `value` covers just one of them: bus 1 at 1.0 with bus
        // 2 at 0.0 gives 0.0. Without an instrument the button is told 0.0.
        const bool both = instrument && instrument->getParameter(button->bus1) >= 0.5f &&
                          instrument->getParameter(button->bus2) >= 0.5f;
        tell(kValue, button->control, both ? 1.0f : 0.0f);
    }
}

CBitmap* ZormGuiInterface::getBitmap(int resourceId) { return ostinar::getBitmap(resourceId); }

void ZormGuiInterface::fillJackStyles() {
    for (const JackRow& r : kJackRows) {
        // Rows are appended in table order and nothing is cleared first, so a second call would
        // add the whole set again.
        jackStyles.emplace_back(ostinar::getBitmap(r.bitmap), r.width, r.height, true, r.frames);
        jackStyles.back().connectedFrame = r.connectedFrame;
    }
}

void ZormGuiInterface::fillKnobStyles() {
    for (const KnobRow& r : kKnobRows) {
        // The reference is used within this pass alone, before the next append could move the
        // records.
        KnobStyle& s =
            knobStyles.emplace_back(ostinar::getBitmap(r.bitmap), r.width, r.height, r.frames, true);
        s.stepped = r.jump;
        s.clickStep = r.clickStep;
        s.rotary = r.followKnobMode;
        s.angleMin = r.angleMin;
        s.angleMax = r.angleMax;
    }
}

void ZormGuiInterface::fillSwitchStyles() {
    for (const SwitchRow& r : kSwitchRows) {
        SwitchStyle& s =
            switchStyles.emplace_back(ostinar::getBitmap(r.bitmap), r.width, r.height, kSwitchFrames, true);
        s.reversed = r.reversed;
    }
}

void ZormGuiInterface::keyOn(int pitch) {
    // The keyboard counts keys from zero, so its lowest note becomes key 0. No range check is made
    // here; the editor passes pitches 36 to 96.
    if (keyboard) keyboard->setKeyDown(pitch - AKeyboard::kLowestNote, true);
}

void ZormGuiInterface::keyOff(int pitch) {
    if (keyboard) keyboard->setKeyDown(pitch - AKeyboard::kLowestNote, false);
}

void ZormGuiInterface::markModified() {
    // The editor unlinks the toolbar before destroying it, so a late call ends here.
    if (toolbar) toolbar->markModified();
}

void ZormGuiInterface::clearModified() {
    if (toolbar) toolbar->clearModified();
}

void ZormGuiInterface::requestToolbarRefresh() {
    if (toolbar) toolbar->requestFullRefresh();
}

void ZormGuiInterface::setScrollEnabled(bool state) {
    if (frame) frame->setScrollable(state);
}

void ZormGuiInterface::scrollTo(int y) {
    if (frame) frame->scrollTo(y);
}

void ZormGuiInterface::setPanel(ZormPanel* p) {
    panel = p;
    // Panel and toolbar each refresh the display when linked, because the tension can be read only
    // once the panel is there.
    if (toolbar) toolbar->updateTensionDisplay();
}

void ZormGuiInterface::setToolbar(ZormBar* t) {
    toolbar = t;
    if (toolbar) toolbar->updateTensionDisplay();
}

namespace {

// The control's ends are 2.5 and 20. setTension and getTension must share both constants to stay
// inverse to each other.
constexpr double kTensionFloor = 2.5;
constexpr double kTensionSpan = 17.5;

}  // namespace

void ZormGuiInterface::showCables(int entry, bool shown) {
    // The toolbar's cable-menu entries in order: all cables, then one colour each.
    using Relay = void (ACablePanel::*)(bool);
    static constexpr Relay kRelays[] = {&ACablePanel::showAllCables,    &ACablePanel::showRedCables,
                                        &ACablePanel::showYellowCables, &ACablePanel::showGreenCables,
                                        &ACablePanel::showBlueCables,   &ACablePanel::showWhiteCables};
    // Entries outside the table are ignored; the bound follows the table's size.
    if (panel && entry >= 0 && entry < static_cast<int>(std::size(kRelays))) (panel->*kRelays[entry])(shown);
}

void ZormGuiInterface::setNewtonMode(bool on) {
    if (panel) panel->setNewtonMode(on);
}

void ZormGuiInterface::setTension(float x) {
    // NaN would pass through the clamp unchanged and reach the cable physics, so it is dropped
    // here, as are infinities.
    if (!panel || !std::isfinite(x)) return;
    const double v = std::clamp(static_cast<double>(x), 0.0, 1.0);
    // The fourth power gives fine control at the low end: 0.5 gives 0.0625 * 17.5 + 2.5 = 3.59375.
    panel->setCableTension(v * v * v * v * kTensionSpan + kTensionFloor);
}

float ZormGuiInterface::getTension() {
    if (!panel) return 0.0f;
    // The way back takes the fourth root: 3.59375 gives 0.0625, then 0.5. Tensions below the floor
    // are raised to zero first, as the root of a negative number would be NaN.
    const double t = panel->getCableTension();
    // The physics allows tensions past the control's top (up to 40): the
    // control then stands at its end.
    return static_cast<float>(
        std::clamp(std::pow(std::max(t - kTensionFloor, 0.0) / kTensionSpan, 0.25), 0.0, 1.0));
}

void ZormGuiInterface::setCableNameDisplay(int n, ADisplay* display) {
    // Null unlinks a display; numbers outside 1..4 are ignored.
    if (n >= 1 && n <= kCableNameDisplays) cableNameDisplays[static_cast<std::size_t>(n - 1)] = display;
}

void ZormGuiInterface::setCableNameText(int n, const std::string& text) {
    if (n < 1 || n > kCableNameDisplays) return;
    ADisplay* display = cableNameDisplays[static_cast<std::size_t>(n - 1)];
    if (display && display->getText() != text) display->setText(text);
}

}  // namespace ostinar
