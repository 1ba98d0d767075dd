#include "platform/widgetkit/font.h"

#include <juce_graphics/juce_graphics.h>

namespace ostinar {

namespace {

// The library's own object, holding the reference it starts with: views remember and forget it as
// any font, so its count never falls to zero, and it goes when the library is unloaded, after
// every view. A heap object here was lost at every unload of the plug-in.
CFontDesc smallFont("Arial", 11);

}  // namespace

CFontDesc* const kNormalFontSmall = &smallFont;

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
