// The drawn patch cables of a panel: the ropes in drawing order (later on
// top), their shared physics and the visibility filter. The connection
// manager decides which ropes exist and where their ends lie (a rebuild
// keeps every rope whose ends did not move, with its motion); the cable
// panel steps, draws and hit-tests them.
//
// Redrawing is incremental: a full cable redraw after a selection, a removal
// or a filter change, otherwise only where ropes moved since their last
// drawing.
//
// Threads: the GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/toolkit/cable_filter.h"
#include "gui/toolkit/cable_physics.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar {

class ACableInput;
class CDrawContext;
class Rope;

class CableSetView {
public:
    // 190 inputs (one rope each) and a drag rope, with room for a rebuild
    // that holds old and new versions of ropes for a moment.
    static constexpr int kMaxCables = 500;
    static constexpr int64_t kSortIntervalMs = 500;
    // The area of a full cable redraw: the whole front panel.
    static constexpr CRect kFullArea{0, 0, 1016, 1360};

    CableSetView();
    virtual ~CableSetView();
    CableSetView(const CableSetView&) = delete;
    CableSetView& operator=(const CableSetView&) = delete;

    // The rope from (x1, y1) to (x2, y2): the one already there (either way
    // round), else a new one on top; null when the view is full.
    virtual Rope* makeCable(int x1, int y1, int x2, int y2, ACableInput* input);
    virtual void moveCableStart(int index, int x, int y);
    virtual void moveCableEnd(int index, int x, int y);

    void beginRebuild();
    void endRebuild();
    void step(int64_t nowMs);
    void draw(CDrawContext* context, int centreX, int centreY, double factor, const CRect& area);
    bool needsRedraw() const;
    CRect dirtyRect() const;
    Rope* cableAt(int x, int y) const;
    void select(Rope* rope);
    // Unplugs the selected cable's input; the rope goes at the next rebuild.
    void deleteSelected();
    void pushAll(int dx, int dy);
    void setMouse(int x, int y) { physics.setMouse(x, y); }
    void setTension(double tension) { physics.setTension(tension); }
    void setNewtonMode(bool on) { physics.setNewtonMode(on); }

    CablePhysics& getPhysics() { return physics; }
    CableFilter& getFilter() { return filter; }
    int cableCount() const { return static_cast<int>(ropes.size()); }
    Rope* cable(int index) const;

private:
    void sortStep();

    CablePhysics physics;
    bool changed = false;
    std::vector<std::unique_ptr<Rope>> ropes;
    int sortCursor = 0;
    CableFilter filter;
    int64_t lastSortMs = 0;
};

}  // namespace ostinar
