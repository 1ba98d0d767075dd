// Whether a picture of the on-screen keyboard shows every white key whole:
// told from the pixels alone, so it holds for the widget drawn alone and in
// the editor's picture of the panel.
#pragma once

#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "gui/toolkit/a_keyboard.h"
#include "platform/widgetkit/geometry.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar::test {

// The columns of the keyboard drawn over `keys` that cross a white key's face low
// down (a bright pixel) but do not show that face from under the key's top
// edge to above its bottom edge, save a black key coming down from the top
// in one colour. Whatever lies behind the keyboard (a panel, its grid, an
// edge drawn across the key) breaks the rule.
inline std::vector<int> brokenWhiteKeyColumns(const juce::Image& picture, const CRect& keys) {
    constexpr int kLow = AKeyboard::kKeyHeight - 22;
    constexpr int kBright = 150;
    std::vector<int> broken;
    for (int x = keys.left; x < keys.right; ++x) {
        const CColor face = pixelAt(picture, x, keys.top + kLow);
        if ((face.red + face.green + face.blue) / 3 < kBright) continue;  // an edge or a seam
        const int top = keys.top + 1;
        const int bottom = keys.top + AKeyboard::kKeyHeight - 1;
        const CColor black = pixelAt(picture, x, top);
        int y = top;
        if (!(black == face)) {
            while (y < bottom && pixelAt(picture, x, y) == black) ++y;
        }
        while (y < bottom && pixelAt(picture, x, y) == face) ++y;
        if (y < bottom) broken.push_back(x);
    }
    return broken;
}

}  // namespace ostinar::test
