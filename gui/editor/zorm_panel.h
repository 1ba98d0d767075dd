#pragma once
// The root panel of the editor: one 1016 x 1360 patch panel that stacks the
// instrument's panels, draws the large background picture behind them, and
// decides which horizontal band the window shows through four view modes:
//
//   mode 1  the front panel          scroll 322   window height kept
//   mode 2  the sequencer, from top  scroll 0     window height kept
//   mode 3  the keyboard panel       scroll 1013  window height kept
//   mode 4  the keyboard alone       scroll 1013  window 348 high, no scrolling
//
// A view the frame keeps inside the panel begins higher than asked; where
// the toolbar would cut print there it begins a few rows higher still
// (page_tops.h). The window height of modes 1 to 3 survives mode 4 and steps
// by 40 pixels; a page's view stays that page's across a step.
// As a cable panel it draws the patch cables over every panel it holds and
// moves them at its idle; the toolbar sets their tension, physics and
// visibility through the GUI interface.
//
// Threads: the GUI thread only.

#include "gui/editor/window_height.h"
#include "gui/toolkit/a_cable_panel.h"

namespace ostinar {

class AFrame;
class CBitmap;
class ZormConnectionManager;
class ZormDesignPanel;
class ZormGuiInterface;
class ZormInterface;
class ZormKeyboardPanel;
class ZormSequencerPanel;

class ZormPanel : public ACablePanel {
public:
    static constexpr int kFrontScroll = window::kFrontScroll;
    static constexpr int kTopScroll = window::kTopScroll;
    static constexpr int kKeyboardScroll = window::kKeyboardScroll;

    ZormPanel(AFrame* frame, ZormInterface* interface, ZormGuiInterface* gui,
              ZormConnectionManager* connections, int windowHeight);
    ~ZormPanel() override;

    // Deferred: only recorded, applied at the next idle (the last request wins).
    void setViewMode(int mode, bool deferred);
    int getViewMode() const { return viewMode; }
    // Resizes the frame and the host window and stores the height as the
    // "windowheight" preference.
    void setWindowHeight(int height);
    void increaseHeight();
    void decreaseHeight();
    int getSavedWindowHeight() const { return savedWindowHeight; }
    ZormSequencerPanel* getSequencerPanel() const { return sequencerPanel; }
    ZormKeyboardPanel* getKeyboardPanel() const { return keyboardPanel; }
    ZormDesignPanel* getDesignPanel() const { return designPanel; }

    void idle() override;
    bool keyDown(const VstKeyCode& key) override;
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                        uint8_t alpha) override;

private:
    // What a view mode shows: whether the frame scrolls, and the row it asks for.
    struct Band {
        int mode;
        bool scrolling;
        int scroll;
    };
    static const Band* bandOf(int mode);
    // The window height a view mode shows its band in.
    int heightOf(int mode) const;
    // The window steps to `height` (nothing in mode 4).
    void stepHeight(int height);

    AFrame* frame;
    ZormInterface* interface;
    ZormGuiInterface* gui;
    CBitmap* background;
    ZormSequencerPanel* sequencerPanel = nullptr;
    ZormKeyboardPanel* keyboardPanel = nullptr;
    ZormDesignPanel* designPanel = nullptr;
    int viewMode = 1;
    int savedWindowHeight;
    bool viewModePending = false;
    int pendingViewMode = 1;
};

}  // namespace ostinar
