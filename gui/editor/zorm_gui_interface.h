#pragma once
// The editor's GUI interface: the road of the plug-in's parameter changes
// to the widgets, and the editor's shared service point. It shows a
// driver's first oscillator on the driver's composite controls and lights
// the effect buttons; it holds the style records all panels share and
// the bitmaps; it knows the frame, the toolbar and the root panel of the
// current opening and relays the toolbar's commands to them. One exists
// per open editor.
//
// Threads: the GUI thread only. Changes other threads made wait in the
// editor's mailbox, which the editor lends it, until the editor's idle has
// it deliver them, so no change ever meets a tree being built or destroyed.

#include <array>
#include <string>

#include "gui/editor/shared_style_table.h"
#include "gui/toolkit/gui_interface.h"

namespace ostinar {

class ADisplay;
class AFrame;
class AKeyboard;
class CBitmap;
class ZormBar;
class ZormDesignPanel;
class ZormPanel;

class ZormGuiInterface : public GuiInterface {
public:
    static constexpr int kJackStyleCount = shared_styles::kJackStyleCount;
    static constexpr int kKnobStyleCount = shared_styles::kKnobStyleCount;
    static constexpr int kSwitchStyleCount = shared_styles::kSwitchStyleCount;

    // `mailbox`: the editor's, which outlives every opening.
    explicit ZormGuiInterface(ParameterMailbox* mailbox);
    ~ZormGuiInterface() override;

    CBitmap* getBitmap(int resourceId);
    // The style records all panels share (jackStyle, knobStyle and
    // switchStyle), made at the first request from the editor's tables and
    // kept while this interface lives, so for the whole opening.
    void fillJackStyles() override;
    void fillKnobStyles() override;
    void fillSwitchStyles() override;

    // The toolbar's cable commands, relayed to the cable panel when one is
    // linked. Entry 0 shows or hides every cable, 1..5 the cables of one
    // colour (red, yellow, green, blue, white).
    void showCables(int entry, bool shown);
    void setNewtonMode(bool on);
    // The cable tension as the toolbar's 0..1 control: tension = x^4 * 17.5 + 2.5.
    void setTension(float x);
    float getTension();

    // The keyboard panel's four cable-name displays (n = 1..4), which show
    // where the joystick outputs are patched. A display is told only when its
    // text changes, so republishing the same names redraws nothing.
    static constexpr int kCableNameDisplays = 4;
    void setCableNameDisplay(int n, ADisplay* display);
    void setCableNameText(int n, const std::string& text);
    // The keyboard panel's keyboard, which shows the notes the plug-in plays:
    // a pitch whose key is on the keyboard (36..96) lights or darkens it.
    void setKeyboard(AKeyboard* k) { keyboard = k; }
    AKeyboard* getKeyboard() const { return keyboard; }
    void keyOn(int pitch);
    void keyOff(int pitch);

    void markModified();
    void clearModified();
    void requestToolbarRefresh();
    void setScrollEnabled(bool state);
    void scrollTo(int y);

    void setFrame(AFrame* f) { frame = f; }
    AFrame* getFrame() const { return frame; }
    void setPanel(ZormPanel* p);
    ZormPanel* getPanel() const { return panel; }
    void setDesignPanel(ZormDesignPanel* p) { designPanel = p; }
    ZormDesignPanel* getDesignPanel() const { return designPanel; }
    void setToolbar(ZormBar* t);
    ZormBar* getToolbar() const { return toolbar; }

    // How many GUI interfaces live in the process.
    static int instanceCount();

protected:
    // A parameter id of a driver's first oscillator reaches only its
    // composite control; a bus effect parameter reaches its own receptors,
    // then its button's with 1.0 while both of the pair run.
    void show(int id, float value) override;

private:
    AFrame* frame = nullptr;
    ZormPanel* panel = nullptr;
    ZormDesignPanel* designPanel = nullptr;
    ZormBar* toolbar = nullptr;
    std::array<ADisplay*, kCableNameDisplays> cableNameDisplays{};
    AKeyboard* keyboard = nullptr;
};

}  // namespace ostinar
