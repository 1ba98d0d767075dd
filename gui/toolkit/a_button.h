// A push button drawn from a ButtonStyle: it reports presses and releases to
// a listener, may show state 1 while pressed, and shows its label in a name
// popup when the pointer rests on it for a second (at once when the pointer
// comes from another button whose popup closed less than kQuickMs ago).
// The popup is made when first shown and deleted whenever it is hidden; a
// button that goes while its popup is up hides it first.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/toolkit/a_component.h"
#include "gui/toolkit/widget_support.h"

namespace ostinar {

class AButton;
class ANamePopup;
class InstrumentInterface;
struct ButtonStyle;

class AButtonListener {
public:
    virtual ~AButtonListener() = default;
    virtual void buttonClicked(AButton* button, long buttons) = 0;
    virtual void buttonReleased(AButton* button) = 0;
};

class AButton : public AComponent {
public:
    static constexpr int64_t kQuickMs = 50;
    static constexpr int kPopupLeftFromX = 701;
    static constexpr int kPopupAboveFromY = 401;

    // `instrument` may be null: such a button shows no name popup on hover.
    AButton(ButtonStyle* style, InstrumentInterface* instrument);
    ~AButton() override;

    virtual void showPopup();
    virtual void hidePopup();
    void setState(int state);
    int getState() const { return state; }
    void setListener(AButtonListener* l) { listener = l; }
    void setShowsPress(bool state) { showsPress = state; }
    void setSubState(int subState);
    void setLabel(const std::string& text) { label = text; }
    const std::string& getLabel() const { return label; }
    ANamePopup* getNamePopup() const { return namePopup.get(); }
    // The source y of the strip frame shown now.
    int shownFrameOffset() const;

    void draw(CDrawContext* context, int x, int y) override;
    void idle() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    bool mouseExited() override;

protected:
    virtual int64_t now() const;

private:
    ButtonStyle* style;
    int state = 0;
    AButtonListener* listener = nullptr;
    std::string label;
    std::unique_ptr<ANamePopup> namePopup;
    InstrumentInterface* instrument;
    HoverDelay hoverDelay;
    bool showsPress = false;
    int subState = -1;
};

}  // namespace ostinar
