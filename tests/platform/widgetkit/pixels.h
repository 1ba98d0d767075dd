// Pixel measurements and PNG snapshots for the widget kit's tests.
#pragma once

#include <filesystem>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "platform/widgetkit/color.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar::test {

inline CColor pixelAt(const juce::Image& image, int x, int y) {
    const juce::Colour c = image.getPixelAt(x, y);
    return {c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()};
}

// How many pixels of `area` have exactly `colour`.
inline int countPixels(const juce::Image& image, const CRect& area, const CColor& colour) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) n += pixelAt(image, x, y) == colour ? 1 : 0;
    }
    return n;
}

// The smallest rectangle holding every pixel of `area` that differs from
// `background`; empty when none does.
inline CRect inkBounds(const juce::Image& image, const CRect& area, const CColor& background) {
    CRect ink;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!(pixelAt(image, x, y) == background)) ink.unite(CRect(x, y, x + 1, y + 1));
        }
    }
    return ink;
}

// Writes `image` as snapshots/<name>.png in the build folder.
inline std::filesystem::path saveSnapshot(const juce::Image& image, const std::string& name) {
    const std::filesystem::path folder = OSTINAR_SNAPSHOT_DIR;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (name + ".png");
    std::filesystem::remove(file);
    juce::FileOutputStream out(juce::File(file.string()));
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}

}  // namespace ostinar::test

namespace ostinar {

inline std::ostream& operator<<(std::ostream& out, const CColor& c) {
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha)
               << ")";
}
inline std::ostream& operator<<(std::ostream& out, const CRect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

}  // namespace ostinar
