// Font descriptions of the widget kit: a face name, a size in pixels and
// style bits. "Arial", the face the panels ask for, is drawn with the
// system's default sans-serif face.
#pragma once

#include <string>

#include "platform/widgetkit/base_object.h"

namespace juce {
class Font;
}

namespace ostinar {

enum CTxtFace : int {
    kNormalFace = 0,
    kBoldFace = 1 << 0,
    kItalicFace = 1 << 1,
    kUnderlineFace = 1 << 2,
};

enum CHoriTxtAlign : int {
    kLeftText = 0,
    kCenterText = 1,
    kRightText = 2,
};

class CFontDesc : public CBaseObject {
public:
    CFontDesc(std::string name, int size, int style = kNormalFace)
        : fontName(std::move(name)), fontSize(size), fontStyle(style) {}

    const std::string& getName() const { return fontName; }
    int getSize() const { return fontSize; }
    int getStyle() const { return fontStyle; }
    void setSize(int size) { fontSize = size; }
    void setStyle(int style) { fontStyle = style; }

    // The JUCE font that draws this description at `size` with `style`.
    static juce::Font toJuce(const std::string& name, int size, int style);

private:
    std::string fontName;
    int fontSize;
    int fontStyle;
};

// The kit's small plain font ("Arial", 11): labels, menus and text fields.
// Shared; it lives as long as the library.
extern CFontDesc* const kNormalFontSmall;

}  // namespace ostinar
