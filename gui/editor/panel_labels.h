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

#include "gui/editor/panel_controls.h"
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
    bool operator==(const Box&) const = default;
};

// Where the root panel puts its three panels and the design panel its racks'
// row of module plates (the widget classes place them so).
inline constexpr int kDesignX = 3;
inline constexpr int kDesignY = 332;
inline constexpr int kSequencerX = 14;
inline constexpr int kSequencerY = 9;
inline constexpr int kKeyboardX = 0;
inline constexpr int kKeyboardY = 1013;
inline constexpr int kRackY = kDesignY + 11;
inline constexpr int kModuleHeight = 237;
// The band a 1U plate prints its title in, or shows its numbered header.
inline constexpr Box k1UTitleBand{0, 9, 55, 8};

// The gap between two boxes in pixels, 0 where they touch or overlap.
double gap(const Box& a, const Box& b);

// The share of its frame's shorter side a knob's disc spans, centred in the
// frame: the frame's corners and margins show the panel, where print may go.
inline constexpr double kKnobDiscShare = 0.64;
Box knobDisc(const Box& frame);

struct Label {
    std::string text;
    // The whole printed area (plate included); the glyphs stand centred in
    // it (glyphLeft, glyphTop).
    Box box;
    LabelKind kind = LabelKind::kControl;
    pixel_font::Face face = pixel_font::kLabel;
    // A legend's row: the alike controls, evenly spaced on one line, it
    // names together; empty for a label naming the control beside it.
    std::vector<Box> row;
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
    // The part of every control a user can touch (knobs, switches, sliders,
    // selects, jacks) that its bitmap shows: where it stands drawn.
    std::vector<Box> controls;
    // What each of `controls` is, by the same index: its widget and who it
    // is (a jack's cable-menu name, else its parameter's long name).
    struct Who {
        Widget widget;
        std::string name;
    };
    std::vector<Who> controlWho;
    // The slots sliders without a background of their own run in, printed
    // on the picture behind them.
    std::vector<Box> tracks;
    // Controls that found no free place beside them, by their label text.
    std::vector<std::string> unplaced;
};

// Every picture that carries print, by bitmap id.
const std::vector<Print>& prints();
// The print of one picture, null for a picture without any.
const Print* printFor(int bitmap);

}  // namespace ostinar::panel_labels
