#include "gui/toolkit/a_button.h"

#include <atomic>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/a_window.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/widget_support.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/clock.h"

namespace ostinar {

namespace {

// When a button of the process last hid its name popup; 0 once a popup has
// been shown since.
std::atomic<int64_t> lastNamePopupHideMs{0};

}  // namespace

AButton::AButton(ButtonStyle* s, InstrumentInterface* i) : style(s), instrument(i) {
    if (style) {
        width = style->width;
        height = style->height;
    }
}

AButton::~AButton() { hidePopup(); }

int64_t AButton::now() const { return currentTimeMillis(); }

void AButton::setState(int next) {
    if (next == state) return;
    state = next;
    invalidate();
}

void AButton::setSubState(int next) {
    subState = next;
    invalidate();
}

bool AButton::mouseDown(int /*px*/, int /*py*/, long buttons) {
    if (!active) return false;
    if (showsPress) setState(1);
    if (listener) listener->buttonClicked(this, buttons);
    return true;
}

bool AButton::mouseUp(int /*px*/, int /*py*/, long /*buttons*/) {
    if (listener) listener->buttonReleased(this);
    if (showsPress) setState(0);
    return true;
}

bool AButton::mouseMoved(int /*px*/, int /*py*/) {
    if (!active) return false;
    if (hoverDelay.armed() || !instrument || !instrument->hoverPopupsEnabled()) return true;
    const int64_t t = now();
    hoverDelay.arm(t);
    if (t - lastNamePopupHideMs.load() < kQuickMs) showPopup();
    return true;
}

bool AButton::mouseExited() {
    hidePopup();
    return true;
}

void AButton::idle() {
    if (hoverDelay.takeDue([this] { return now(); })) showPopup();
}

void AButton::showPopup() {
    hoverDelay.clear();
    lastNamePopupHideMs.store(0);
    if (!parent || label.empty()) return;
    if (!namePopup) namePopup = std::make_unique<ANamePopup>(label);
    placeBeside(*this, *namePopup, kPopupLeftFromX, kPopupAboveFromY);
    if (!parent->showPopup(namePopup.get())) namePopup.reset();
}

void AButton::hidePopup() {
    hoverDelay.clear();
    if (!namePopup) return;
    lastNamePopupHideMs.store(now());
    if (parent) parent->hidePopup(namePopup.get());
    namePopup.reset();
}

int AButton::shownFrameOffset() const { return style ? style->frameOffset(state, subState) : 0; }

void AButton::draw(CDrawContext* context, int dx, int dy) {
    if (!shown || !style) return;
    const CRect rect(dx, dy, dx + width, dy + height);
    if (style->pressedOverlay && parent) {
        parent->drawBackground(context, rect, CPoint(x, y), 255);
        style->pressedOverlay->drawTransparent(context, rect, CPoint(0, height * state));
        parent->drawBackground(context, rect, CPoint(x, y), kOverlayVeilAlpha);
    }
    if (style->inactiveImage && !active) {
        style->inactiveImage->drawTransparent(context, rect, CPoint(0, 0));
    } else {
        drawStripFrame(style->strip, context, rect, CPoint(0, shownFrameOffset()), true);
    }
}

}  // namespace ostinar
