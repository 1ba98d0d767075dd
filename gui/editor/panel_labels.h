// The text printed on the panel pictures: module titles and each control's
// and jack's label, laid out from the control tables that place the widgets,
// so a label cannot drift from its control. A label goes beside its control
// (below, above, right or left, the first place that is free) and never over
// a widget, another label or the picture's edge; a jack with no room for the
// label type gets the narrow type in a gap beside it, and a control with no
// free place beside it goes unlabelled rather than covered.
//
// The bitmap generator prints these labels into the pictures at build time;
// the editor's tests check the painted panels against them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/editor/pixel_font.h"

namespace ostinar::panel_labels {

enum class LabelKind : std::uint8_t {
    kTitle,    // a module's name
    kControl,  // a knob, slider, switch or select
    kInput,    // an input jack
    kOutput,   // an output jack: printed on a dark plate
};

struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool intersects(const Box& o) const {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
    bool contains(const Box& o) const {
        return o.x >= x && o.y >= y && o.right() <= right() && o.bottom() <= bottom();
    }
};

struct Label {
    std::string text;
    // The whole printed area (plate included); the glyphs stand centred in
    // it (glyphLeft, glyphTop).
    Box box;
    LabelKind kind = LabelKind::kControl;
    pixel_font::Face face = pixel_font::kLabel;
};

// Space around the glyphs inside a label's box; a narrow label squeezed into
// a gap has none across.
inline constexpr int kPadX = 1;
inline constexpr int kPadY = 1;

// The top row and the left column of a label's glyphs.
inline int glyphTop(const Label& l) { return l.box.y + (l.box.height - l.face.glyphHeight) / 2; }
inline int glyphLeft(const Label& l) {
    return l.box.x + (l.box.width - pixel_font::textWidth(l.face, l.text)) / 2;
}

// One picture and what is printed on it, in the picture's own coordinates.
struct Print {
    int bitmap = 0;
    int width = 0;
    int height = 0;
    std::vector<Label> labels;
    // Every widget standing on the picture (and every area another picture
    // covers): no label may touch them.
    std::vector<Box> widgets;
    // Controls that found no free place beside them, by their label text.
    std::vector<std::string> unplaced;
};

// Every picture that carries print, by bitmap id.
const std::vector<Print>& prints();
// The print of one picture, null for a picture without any.
const Print* printFor(int bitmap);

}  // namespace ostinar::panel_labels
