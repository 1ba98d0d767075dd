// Tooltips of a frame: when the pointer has rested on a view with a tooltip
// text for the delay, the frame shows the text beside the pointer; a move to
// another view or a click hides it. While a menu of the frame, an alert or
// a prompt is open no tip shows (it would cover the menu's entries or the
// dialog): the one shown goes as it opens, and the rest counts again from
// when it closed. Driven by the frame's idle, so no timer outlives the frame
// or the view.
#pragma once

#include <cstdint>
#include <string>

#include "platform/widgetkit/base_object.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar {

class CFrame;
class CView;

class CTooltipSupport : public CBaseObject {
public:
    CTooltipSupport(CFrame* frame, int delayMs = 1000);
    ~CTooltipSupport() override;

    void onMouseMoved(CView* view, const CPoint& where);
    void onMouseDown();
    void onMenuOpened();
    void idle();
    void forgetView(CView* view);
    // The text shown now; empty when none.
    const std::string& getShownText() const { return shown; }

private:
    void hide();

    CFrame* frame;
    int delayMs;
    CView* hovered = nullptr;
    CPoint pointer;
    int64_t restingSince = 0;
    std::string shown;
};

}  // namespace ostinar
