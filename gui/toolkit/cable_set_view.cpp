/*
 * Owns the ropes in a vector whose order is the drawing order, and steps, draws and hit-tests
 * them. A rebuild calls beginRebuild, then makeCable for each wanted cable, then endRebuild, which
 * drops the ropes that no makeCable call claimed. draw clears the change marks that needsRedraw
 * and dirtyRect read, so both have to be asked before it. The selection is kept twice, as a
 * pointer in the filter and as a flag on the rope.
 */
#include "gui/toolkit/cable_set_view.h"

#include <algorithm>
#include <utility>

#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/rope.h"

namespace ostinar {

// With room for kMaxCables from the start, the push_back in makeCable never has to reallocate.
CableSetView::CableSetView() { ropes.reserve(kMaxCables); }

CableSetView::~CableSetView() = default;

Rope* CableSetView::cable(int index) const {
    return index >= 0 && index < cableCount() ? ropes[static_cast<std::size_t>(index)].get() : nullptr;
}

Rope* CableSetView::makeCable(int x1, int y1, int x2, int y2, ACableInput* input) {
    for (const auto& rope : ropes) {
        if (!rope->matches(x1, y1, x2, y2)) continue;
        rope->setInUse(true);
        rope->setInput(input);
        return rope.get();
    }
    // Checked after the search, so a full view still hands out the ropes it already has.
    if (cableCount() >= kMaxCables) return nullptr;
    ropes.push_back(std::make_unique<Rope>(x1, y1, x2, y2, &physics, input));
    return ropes.back().get();
}

void CableSetView::moveCableStart(int index, int x, int y) {
    if (Rope* rope = cable(index)) rope->moveStart(x, y);
}

void CableSetView::moveCableEnd(int index, int x, int y) {
    if (Rope* rope = cable(index)) rope->moveEnd(x, y);
}

void CableSetView::beginRebuild() {
    for (const auto& rope : ropes) rope->setInUse(false);
}

void CableSetView::endRebuild() {
    // The partition is stable so that surviving ropes keep their drawing order. It also leaves the
    // unused ropes whole at the tail, where remove_if could leave emptied pointers, so the loop
    // below can still compare them with the selection.
    const auto unused =
        std::stable_partition(ropes.begin(), ropes.end(), [](const auto& rope) { return rope->isInUse(); });
    if (unused == ropes.end()) return;
    for (auto it = unused; it != ropes.end(); ++it) {
        // The selection must not outlive its rope.
        if (filter.getSelected() == it->get()) filter.setSelected(nullptr);
    }
    ropes.erase(unused, ropes.end());
    changed = true;
}

void CableSetView::step(int64_t nowMs) {
    if (nowMs > lastSortMs + kSortIntervalMs) {
        sortStep();
        lastSortMs = nowMs;
    }
    for (const auto& rope : ropes) rope->step(nowMs);
}

// One step of a bubble sort spread over time: the cursor moves one place and
// swaps with either neighbour that should lie the other way round.
void CableSetView::sortStep() {
    // Three ropes give the cursor positions 1, 2, 0, 1 and so on. The bound is tested at each step
    // because a rebuild may have shortened the list since the last one.
    ++sortCursor;
    if (sortCursor >= cableCount()) sortCursor = 0;
    if (ropes.empty()) return;
    const auto at = [this](int i) -> std::unique_ptr<Rope>& { return ropes[static_cast<std::size_t>(i)]; };
    if (sortCursor > 0 && at(sortCursor - 1)->drawsAbove(*at(sortCursor)))
        std::swap(at(sortCursor - 1), at(sortCursor));
    // Reads the cursor's place afresh, since the swap above may have put another rope there. Swaps
    // move only the owning pointers: a Rope* stays valid, but an index given to cable() may now
    // name a different rope.
    if (sortCursor + 1 < cableCount() && at(sortCursor)->drawsAbove(*at(sortCursor + 1)))
        std::swap(at(sortCursor), at(sortCursor + 1));
}

void CableSetView::draw(CDrawContext* context, int centreX, int centreY, double factor, const CRect& area) {
    changed = false;
    filter.clearChanged();
    physics.setProjection(centreX, centreY, factor);
    for (const auto& rope : ropes) {
        if (filter.isHidden(rope.get())) {
            // needsRedraw and dirtyRect ask every rope whether it moved, hidden or not, so a
            // hidden one must also be told that this drawing has dealt with it.
            rope->markDrawn();
        } else {
            rope->draw(context, area);
        }
    }
}

bool CableSetView::needsRedraw() const {
    if (changed || filter.hasChanged()) return true;
    return std::any_of(ropes.begin(), ropes.end(), [](const auto& rope) { return rope->hasMoved(); });
}

CRect CableSetView::dirtyRect() const {
    if (changed || filter.hasChanged()) return kFullArea;
    CRect dirty;
    for (const auto& rope : ropes) {
        if (!rope->hasMoved()) continue;
        // Where it was, to be painted over, and where it is now, to be drawn.
        dirty.unite(rope->bounds());
        dirty.unite(rope->currentBounds());
    }
    return dirty.isEmpty() ? CRect(-1, -1, -1, -1) : dirty;
}

Rope* CableSetView::cableAt(int x, int y) const {
    // Walks from the last drawn rope to the first, so where cables cross the topmost visible one
    // is hit.
    for (auto it = ropes.rbegin(); it != ropes.rend(); ++it) {
        if (!filter.isHidden(it->get()) && (*it)->hitTest(x, y)) return it->get();
    }
    return nullptr;
}

void CableSetView::select(Rope* rope) {
    filter.setSelected(rope);
    // Clearing all flags first leaves at most one rope marked, and a null rope simply deselects.
    for (const auto& r : ropes) r->setSelected(false);
    if (rope) rope->setSelected(true);
    changed = true;
}

void CableSetView::deleteSelected() {
    for (const auto& rope : ropes) {
        if (rope->isSelected() && rope->getInput()) rope->getInput()->unplug();
    }
}

void CableSetView::pushAll(int dx, int dy) {
    for (const auto& rope : ropes) rope->push(dx, dy);
}

}  // namespace ostinar
