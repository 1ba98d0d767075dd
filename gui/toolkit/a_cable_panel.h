// A panel that draws the patch cables over all its children. Its own picture
// (background and widgets) lives in an offscreen image, so cables that move
// are redrawn by copying back only the widgets under their old and new areas
// and drawing the cables there again. Its idle drives the periodic rebuild of
// the cables and their physics; a click on a cable selects it (widgets under
// a cable cannot be clicked through it) and Backspace or Delete pulls the
// selected cable out. Moving the plug-in window swings the cables against the
// motion.
//
// The cable display settings (tension, the pointer's push, visibility per
// colour) are offered to the editor's toolbar. The shaded look is switched
// off by itself when ten animated frames take more than a second.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/cable_set_view.h"

namespace ostinar {

class CableConnectionManager;
class COffscreenContext;
class Rope;

class ACablePanel : public APanel {
public:
    static constexpr int kProjectionCentreX = 500;
    static constexpr int kProjectionCentreY = 300;
    static constexpr double kProjectionFactor = 0.001;
    // A window move pushes the cables by a quarter of it, at most this far
    // right or down; left or up it has no limit.
    static constexpr int kMaxPushPx = 4;
    static constexpr int kQualityFrames = 10;
    static constexpr int64_t kQualityWindowMs = 1000;

    // The manager is the one the instrument interface holds, asked again at
    // every idle; `manager` stands in while the interface has none.
    ACablePanel(InstrumentInterface* instrument, GuiInterface* gui, CableConnectionManager* manager);
    ~ACablePanel() override;

    void drawRect(CDrawContext* context, int x, int y, const CRect& area) override;
    void draw(CDrawContext* context, int x, int y) override;
    void drawDirty(CDrawContext* context, int x, int y, DirtyRegion& outDirty) override;
    bool isClean() override;
    void idle() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool keyDown(const VstKeyCode& key) override;
    void trackMouse(int x, int y) override;

    // Frees the offscreen image; the next drawing makes a new one.
    void releaseOffscreen();
    double getCableTension() { return view.getPhysics().getTension(); }
    void setCableTension(double tension) { view.setTension(tension); }
    void setNewtonMode(bool on) { view.setNewtonMode(on); }
    void showAllCables(bool on) { view.getFilter().setShowAll(on); }
    void showSelectedCableOnly(bool on) { view.getFilter().setSoloSelected(on); }
    void showRedCables(bool show) { showColour(1, show); }
    void showYellowCables(bool show) { showColour(2, show); }
    void showGreenCables(bool show) { showColour(3, show); }
    void showBlueCables(bool show) { showColour(4, show); }
    void showWhiteCables(bool show) { showColour(5, show); }
    Rope* cableAt(int x, int y) const { return view.cableAt(x, y); }
    void selectCable(Rope* rope) { view.select(rope); }

    CableSetView& getView() { return view; }
    const COffscreenContext* getOffscreen() const { return offscreen.get(); }

protected:
    virtual int64_t now() const;

private:
    void showColour(int colour, bool show);
    // Makes the offscreen image when there is none; true when it is new.
    bool ensureOffscreen();
    void measureQuality(bool animated);
    void drawCables(CDrawContext* context, const CRect& area);
    CableConnectionManager* manager();

    CableSetView view;
    std::unique_ptr<COffscreenContext> offscreen;
    CableConnectionManager* givenManager;
    int lastTrackX = -1;
    int lastTrackY = -1;
    int frameCounter = -1;
    int64_t timingStart = 0;
};

}  // namespace ostinar
