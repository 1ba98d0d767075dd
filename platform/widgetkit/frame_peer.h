// The windowed back end of a frame: a JUCE component on the desktop as a
// child of the host's native window. It shows the frame's back buffer, turns
// JUCE's mouse and wheel events into the frame's, and hosts the system
// pop-ups: menus, the text field of a text edit and the tooltip.
#pragma once

#include <memory>
#include <string>

#include "platform/widgetkit/geometry.h"

namespace juce {
class Component;
struct MouseWheelDetails;
}  // namespace juce

namespace ostinar {

class CFrame;
class COptionMenu;
class CTextEdit;
class CView;

class FramePeer {
public:
    FramePeer(CFrame& frame, void* parentWindow, const CRect& size);
    ~FramePeer();

    void repaint(const CRect& area);
    // Sends what repaint asked for to the window now, not at JUCE's next
    // frame timer, which the host's next idle would only run.
    void paintNow();
    void setSize(CCoord width, CCoord height);
    bool getScreenPosition(CPoint& where) const;
    juce::Component* desktopComponent() const;

    void showMenu(COptionMenu* menu);
    void dismissMenu(COptionMenu* menu);
    void beginTextEdit(CTextEdit* edit);
    void endTextEdit(CView* edit);
    void showTooltip(const std::string& text, const CPoint& where);
    void hideTooltip();

private:
    class Component;
    std::unique_ptr<Component> component;
};

// The kit's button bits for JUCE's modifier keys and mouse buttons.
long buttonsFromJuce(int juceModifierFlags);

// JUCE tells one click of an X wheel (button 4 or 5) as this much of a
// wheel: the kit counts notches, up positive.
inline constexpr float kJuceWheelNotch = 50.0f / 256.0f;
float wheelNotches(const juce::MouseWheelDetails& wheel);

}  // namespace ostinar
