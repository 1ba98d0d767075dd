// A view holding child views: it draws its background and then its children
// in the order they were added, and offers mouse events to them from the
// last to the first, so a later child lies over an earlier one. Children are
// remembered while they belong to the container.
#pragma once

#include <vector>

#include "platform/widgetkit/color.h"
#include "platform/widgetkit/view.h"

namespace ostinar {

class CViewContainer : public CView {
public:
    CViewContainer(const CRect& size, CFrame* frame, CBitmap* background = nullptr);
    ~CViewContainer() override;

    // Takes over the caller's reference.
    virtual bool addView(CView* view);
    // Forgets the view when `withForget`, else hands the reference back.
    virtual bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int getNbViews() const { return static_cast<int>(children.size()); }
    CView* getView(int index) const;
    // The topmost visible child at `where` (this container's parent
    // coordinates); with `deep`, the innermost view.
    CView* getViewAt(const CPoint& where, bool deep = false) const;

    void setBackgroundColor(const CColor& color) { backgroundColor = color; }

    // An area (this container's parent coordinates) to draw again.
    void invalidRect(const CRect& area);
    // The same for an area in the children's coordinates.
    void invalidChildArea(const CRect& area) {
        invalidRect(CRect(area).offset(childOrigin().x, childOrigin().y));
    }
    // Collects the dirty views into the areas to redraw (frame coordinates)
    // and clears their flags.
    void collectDirty(DirtyRegion& areas);
    // Whether any view of the tree waits to be drawn.
    bool hasDirtyViews() const;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& update) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    long onKeyDown(VstKeyCode& key) override;
    long onKeyUp(VstKeyCode& key) override;

    bool isContainer() const override { return true; }
    void attached(CViewContainer* container, CFrame* owner) override;
    void removed() override;

protected:
    // Children's coordinates from this container's parent coordinates.
    CPoint toLocal(CPoint p) const;
    virtual CPoint childOrigin() const { return getViewSize().topLeft(); }

private:
    std::vector<CView*> children;
    CView* mouseDownView = nullptr;  // takes moves and the release after its press
    CColor backgroundColor = kTransparentCColor;
    CRect pendingArea;  // in this container's parent coordinates
};

}  // namespace ostinar
