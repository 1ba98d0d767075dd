// A horizontal slider: a background and a handle that travels between two
// positions; the value runs 0 .. 1 from the left (kLeft) or from the right.
#pragma once

#include "platform/widgetkit/view.h"

namespace ostinar {

enum CSliderStyle : long {
    kLeft = 1 << 3,
    kRight = 1 << 4,
};

class CHorizontalSlider : public CControl {
public:
    // The handle's left edge moves from `minPos` to `maxPos` (parent
    // coordinates, like `size`); the background is drawn from `offset`.
    CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, CCoord minPos, CCoord maxPos,
                      CBitmap* handle, CBitmap* background, const CPoint& offset = {}, long style = kLeft);
    ~CHorizontalSlider() override;

    // Opaque handles are drawn as they are, others without their key colour.
    void setDrawTransparentHandle(bool state) { transparentHandle = state; }
    bool getDrawTransparentHandle() const { return transparentHandle; }
    CRect handleRect() const;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override;

private:
    void follow(const CPoint& where);

    CCoord minPos;
    CCoord maxPos;
    CBitmap* handle;  // remembered
    CPoint offset;
    long style;
    bool transparentHandle = true;
    CCoord grabOffset = 0;
};

}  // namespace ostinar
