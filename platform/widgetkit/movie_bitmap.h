// Shows one image of a vertical strip chosen by the value: 0 the first,
// 1 the last.
#pragma once

#include "platform/widgetkit/view.h"

namespace ostinar {

class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, long tag, int numImages,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = {});

    int currentImage() const;
    void draw(CDrawContext* context) override;

private:
    int numImages;
    CCoord heightOfOneImage;
    CPoint offset;
};

}  // namespace ostinar
