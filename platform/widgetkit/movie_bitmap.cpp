/*
 * Draws one frame of a vertical strip, picked by the control's value, by shifting the strip's
 * source point down by whole image heights.
 */
#include "platform/widgetkit/movie_bitmap.h"

#include <algorithm>

#include "platform/widgetkit/bitmap.h"

namespace ostinar {

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, int n, CCoord height,
                           CBitmap* background, const CPoint& o)
    : CControl(size, listener, tag, background),
      numImages(std::max(n, 1)),
      heightOfOneImage(height),
      offset(o) {}

int CMovieBitmap::currentImage() const {
    const float v = std::clamp(getValue(), 0.0f, 1.0f);
    // Rounds to the nearest image: with 5 images, 0.6 gives 2.4 + 0.5 = 2.9, so image 2. At least
    // one image is assumed throughout, which keeps the factor from going negative.
    return static_cast<int>(v * static_cast<float>(numImages - 1) + 0.5f);
}

void CMovieBitmap::draw(CDrawContext* context) {
    if (CBitmap* strip = getBackground())
        strip->drawTransparent(context, getViewSize(),
                               CPoint(offset.x, offset.y + currentImage() * heightOfOneImage));
}

}  // namespace ostinar
