// The panels' printing type: upper-case letters, digits and a few signs drawn
// as pixel glyphs, so a printed label has the same pixels and the same width
// on every machine that builds the pictures, whatever fonts it has. The
// label type is 5 x 7 with a column between glyphs; the narrow type (4 x 7,
// as tall) names jacks where the label type finds no room beside them; the
// mini type (3 x 5) is for the few bands too low for either, such as the
// filters' headers.
#pragma once

#include <string_view>

namespace ostinar::pixel_font {

struct Face {
    int glyphWidth;
    int glyphHeight;
    int spacing;
};

inline constexpr Face kLabel{5, 7, 1};
inline constexpr Face kNarrow{4, 7, 1};
inline constexpr Face kMini{3, 5, 1};

// Width of `text` in pixels, without spacing after the last glyph.
int textWidth(const Face& face, std::string_view text);
// Whether pixel (x, y) of character c's glyph is inked; characters without a
// glyph print as blanks.
bool inked(const Face& face, char c, int x, int y);
// Whether every character of `text` has a glyph in the face (a space has).
bool printable(const Face& face, std::string_view text);

}  // namespace ostinar::pixel_font
