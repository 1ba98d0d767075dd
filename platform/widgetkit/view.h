// Views of the widget kit. A view's rectangle and the mouse positions it
// receives are in its parent container's coordinates; it draws at its
// rectangle in a context whose offset the container has set.
#pragma once

#include <string>

#include "platform/vst2/vst2_types.h"
#include "platform/widgetkit/base_object.h"
#include "platform/widgetkit/dirty_region.h"
#include "platform/widgetkit/events.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar {

class CBitmap;
class CDrawContext;
class CFrame;
class CViewContainer;

enum CViewAttributeID : long {
    kCViewTooltipAttribute = 1,
};

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    ~CView() override;

    virtual void draw(CDrawContext* /*context*/) {}
    // Draws the part `update` (parent coordinates) of the view.
    virtual void drawRect(CDrawContext* context, const CRect& /*update*/) { draw(context); }

    virtual CMouseEventResult onMouseDown(CPoint& /*where*/, long /*buttons*/) {
        return kMouseEventNotHandled;
    }
    virtual CMouseEventResult onMouseUp(CPoint& /*where*/, long /*buttons*/) { return kMouseEventNotHandled; }
    virtual CMouseEventResult onMouseMoved(CPoint& /*where*/, long /*buttons*/) {
        return kMouseEventNotHandled;
    }
    virtual bool onWheel(const CPoint& /*where*/, float /*distance*/, long /*buttons*/) { return false; }
    // -1 when the key was not used.
    virtual long onKeyDown(VstKeyCode& /*key*/) { return -1; }
    virtual long onKeyUp(VstKeyCode& /*key*/) { return -1; }

    // A dirty view is drawn again at the frame's next idle.
    virtual void setDirty(bool state = true) { dirty = state; }
    bool isDirty() const { return dirty; }
    void invalid() { setDirty(true); }
    // The part of a dirty view (parent coordinates) that its next draw
    // changes, asked by the frame just before drawing; a view that paints
    // through a buffer of its own brings the buffer up to date here and may
    // answer less than its rectangle, in a few separate parts. The whole
    // view by default.
    virtual DirtyRegion dirtyArea() { return DirtyRegion(viewSize); }

    virtual void setViewSize(const CRect& size, bool invalidate = true);
    const CRect& getViewSize() const { return viewSize; }
    CCoord getWidth() const { return viewSize.width(); }
    CCoord getHeight() const { return viewSize.height(); }
    virtual void setMouseableArea(const CRect& area) { mouseableArea = area; }
    const CRect& getMouseableArea() const { return mouseableArea; }

    void setVisible(bool state);
    bool isVisible() const { return visible; }
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }

    virtual void setBackground(CBitmap* bitmap);
    CBitmap* getBackground() const { return background; }

    // Keyboard focus and pop-ups (menus, text fields) start here.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // Attributes: kCViewTooltipAttribute holds the tooltip text; `size`
    // counts its bytes with the closing zero (0 stores no text).
    bool setAttribute(CViewAttributeID id, long size, const void* data);
    const std::string& getTooltipText() const { return tooltip; }

    CFrame* getFrame() const { return frame; }
    CViewContainer* getParentView() const { return parent; }
    // The view's rectangle in frame coordinates.
    CRect getFrameRect() const;
    // A point in the parent's coordinates to frame coordinates and back.
    CPoint parentToFrame(CPoint p) const;
    CPoint frameToParent(CPoint p) const;

    virtual bool isContainer() const { return false; }
    // Called by the container when the view joins or leaves it.
    virtual void attached(CViewContainer* container, CFrame* owner);
    virtual void removed();

private:
    CRect viewSize;
    CRect mouseableArea;
    bool dirty = true;
    bool visible = true;
    bool mouseEnabled = true;
    CBitmap* background = nullptr;  // remembered
    std::string tooltip;
    CFrame* frame = nullptr;
    CViewContainer* parent = nullptr;
};

class CControl;

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
};

// A view with a value between a minimum and a maximum, a tag and a listener
// told of every change the user makes.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
             CBitmap* background = nullptr);

    virtual void setValue(float value);
    float getValue() const { return value; }
    void setMin(float v) { vmin = v; }
    float getMin() const { return vmin; }
    void setMax(float v) { vmax = v; }
    float getMax() const { return vmax; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    // Keeps the value within minimum and maximum.
    void bounceValue();

    void setTag(long newTag) { tag = newTag; }
    long getTag() const { return tag; }
    void setListener(CControlListener* l) { listener = l; }
    CControlListener* getListener() const { return listener; }

    // Tells the listener; controls call it after the user changed the value.
    virtual void valueChanged();

private:
    CControlListener* listener;
    long tag;
    float value = 0.0f;
    float vmin = 0.0f;
    float vmax = 1.0f;
    float defaultValue = 0.5f;
};

}  // namespace ostinar
