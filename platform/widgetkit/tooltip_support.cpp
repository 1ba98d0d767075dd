#include "platform/widgetkit/tooltip_support.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/widgetkit/clock.h"
#include "platform/widgetkit/frame.h"

namespace ostinar {

CTooltipSupport::CTooltipSupport(CFrame* f, int delay) : frame(f), delayMs(delay < 0 ? 0 : delay) {
    if (frame) frame->setTooltipSupport(this);
}

CTooltipSupport::~CTooltipSupport() {
    if (frame && frame->getTooltipSupport() == this) {
        hide();
        frame->setTooltipSupport(nullptr);
    }
}

void CTooltipSupport::onMouseMoved(CView* view, const CPoint& where) {
    pointer = where;
    if (view == hovered) return;
    hide();
    hovered = view;
    restingSince = currentTimeMillis();
}

void CTooltipSupport::onMouseDown() {
    hide();
    // A click starts the wait again rather than showing the tip at once.
    restingSince = currentTimeMillis();
}

void CTooltipSupport::onMenuOpened() { onMouseDown(); }

void CTooltipSupport::idle() {
    // An alert or a prompt (a modal window) covers the tip's place as a menu
    // does.
    if (frame && (frame->getOpenMenu() || juce::Component::getCurrentlyModalComponent() != nullptr)) {
        onMenuOpened();
        return;
    }
    if (!hovered || !shown.empty() || hovered->getTooltipText().empty()) return;
    if (currentTimeMillis() - restingSince < delayMs) return;
    shown = hovered->getTooltipText();
    if (frame) frame->showTooltip(shown, pointer);
}

void CTooltipSupport::forgetView(CView* view) {
    if (view != hovered) return;
    hide();
    hovered = nullptr;
}

void CTooltipSupport::hide() {
    if (shown.empty()) return;
    shown.clear();
    if (frame) frame->hideTooltip();
}

}  // namespace ostinar
