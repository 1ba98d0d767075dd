#include "platform/widgetkit/font.h"

#include <juce_graphics/juce_graphics.h>

namespace ostinar {

namespace {

CFontDesc* sharedSmallFont() {
    // Never released: views keep pointers to it for the life of the process.
    static CFontDesc* const font = new CFontDesc("Arial", 11);
    return font;
}

}  // namespace

CFontDesc* const kNormalFontSmall = sharedSmallFont();

juce::Font CFontDesc::toJuce(const std::string& name, int size, int style) {
    int flags = juce::Font::plain;
    if (style & kBoldFace) flags |= juce::Font::bold;
    if (style & kItalicFace) flags |= juce::Font::italic;
    if (style & kUnderlineFace) flags |= juce::Font::underlined;
    // No Windows faces here: every named face maps to the default sans-serif.
    (void)name;
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), static_cast<float>(size), flags);
}

}  // namespace ostinar
