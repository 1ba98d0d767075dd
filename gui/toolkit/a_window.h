// Popup windows over the front panel: value popups, name popups and the
// learn window. They are panels of the tree that the root panel shows as its
// one popup, draws above its children after every dirty pass and offers
// mouse events first. The owner makes, shows, hides and deletes its window;
// a window deleted while shown is hidden first, so the root never keeps a
// freed popup.
#pragma once

#include <string>

#include "gui/toolkit/a_panel.h"

namespace ostinar {

class AWindow : public APanel {
public:
    AWindow();
    AWindow(InstrumentInterface* instrument, GuiInterface* gui);
    ~AWindow() override;

    // Routed to the window's children as a panel does, and always handled,
    // so nothing below receives an event that falls inside the window.
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    // A window paints its own background in its draw.
    void drawBackground(CDrawContext*, const CRect&, const CPoint&, uint8_t) override {}

    // A transient window may be replaced by any other popup; one that is not
    // cannot be replaced by a transient one.
    virtual bool isTransient() { return true; }
    // After the root placed the window inside the visible area.
    virtual void onShow() {}
    virtual void onHide() {}
};

// The name of a button on hover: one line on the popups' cream background.
class ANamePopup : public AWindow {
public:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 20;

    explicit ANamePopup(const std::string& name);

    void draw(CDrawContext* context, int x, int y) override;
    const std::string& getName() const { return name; }

private:
    std::string name;
};

// The popups' colours and text layout, shared by every value and name popup.
void drawPopupBox(CDrawContext* context, const CRect& box);
void drawPopupLine(CDrawContext* context, const std::string& text, const CRect& line, bool bold);

}  // namespace ostinar
