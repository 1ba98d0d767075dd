// Bitmap buttons. Both draw a two-frame strip from their background: the
// first frame while the value is below 0.5, the second (one button height
// further down) from 0.5 on.
#pragma once

#include "platform/widgetkit/view.h"

namespace ostinar {

// Value 1 while pressed with the pointer over it, 0 otherwise; the listener
// hears the press and the release.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = {});

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override;

private:
    void press(bool down);

    CCoord heightOfOneImage;
    CPoint offset;
};

// Switches between 0 and 1 at every click.
class COnOffButton : public CControl {
public:
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 long style = 0);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;

private:
    long style;
};

// Draws the first or the second frame (`frameHeight` further down) of a
// vertical strip over `size`, leaving out its key colour.
void drawButtonFrame(CDrawContext* context, CBitmap* strip, const CRect& size, const CPoint& offset,
                     CCoord frameHeight, bool second);

}  // namespace ostinar
