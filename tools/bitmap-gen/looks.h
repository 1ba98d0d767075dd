// Procedural drawing of each look of the bitmap catalogue. Transparent parts
// are key green (0, 255, 0). The panels' print (gui/editor/panel_labels.h)
// is set in the pixel type of gui/editor/pixel_font.h, so the pictures do
// not depend on the fonts of the machine that builds them.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include "tools/bitmap-gen/bitmap_catalogue.h"

namespace ostinar::bitmaps {

// All frames of `spec`, stacked vertically, on an opaque RGB image.
juce::Image drawBitmap(const BitmapSpec& spec);

}  // namespace ostinar::bitmaps
