#include "gui/editor/panel_labels.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "gui/editor/design_panel_table.h"
#include "gui/editor/effects_section_table.h"
#include "gui/editor/keyboard_panel_table.h"
#include "gui/editor/label_texts.h"
#include "gui/editor/modules/filter_panel_table.h"
#include "gui/editor/modules/panel1u_module_tables.h"
#include "gui/editor/modules/panel2u_module_tables.h"
#include "gui/editor/sequencer_panel_table.h"
#include "gui/editor/shared_style_table.h"
#include "gui/editor/toolbar_table.h"
#include "gui/editor/window_height.h"
#include "plugin/params/long_names.h"

namespace ostinar::panel_labels {

namespace {

constexpr Box kRack2U{kDesignX + 28, kRackY, 480, kModuleHeight};
constexpr Box kRack1U{kDesignX + 508, kRackY, 480, kModuleHeight};
constexpr Box kVersionZone{kKeyboardX + 886, kKeyboardY + 115, 90, 30};

// The module plates: their widths and the 2U plates' title band.
constexpr int k1UWidth = k1UTitleBand.width;
constexpr int k2UWidth = 115;
constexpr Box k2UTitleBand{2, 10, 111, 7};
constexpr Box k1UTitleZone{0, 0, k1UWidth, 18};
constexpr Box k2UTitleZone{0, 0, k2UWidth, 18};
constexpr int kWordSpace = 6;
constexpr int kLineSpace = 1;
// How far left of a row's first control its name may stand: farther, it
// would seem to name whatever stands there.
constexpr int kRowLegendReach = 12;
// How far apart two alike controls may stand to share one name.
constexpr int kRowJoinReach = 16;

// A table of controls placed at an offset, with the style records it names.
// A row of alike controls without names of their own, by the line its
// table places it on, and the name it is printed with once.
struct RowName {
    Widget widget;
    int y;
    const char* text;
    // The style key a row's controls share where two rows share a line.
    int style = -1;
};

struct Group {
    std::span<const ControlRow> rows;
    int dx = 0;
    int dy = 0;
    std::span<const StyleRow> styles;
    std::span<const RowName> rowNames = {};
};

// The mixer's switch rows and the sequencer's per-step rows.
constexpr RowName kDesignRows[] = {
    {Widget::kSwitch, 514, "LINK"}, {Widget::kSwitch, 530, "CLIP"}, {Widget::kSwitch, 546, "INV"}};
constexpr RowName kSequencerRows[] = {{Widget::kSwitch, 174, "LINK"},
                                      {Widget::kSwitch, 199, "REPEAT"},
                                      {Widget::kSelect, 203, "WAIT"},
                                      {Widget::kSelect, 223, "NEXT"},
                                      {Widget::kSelect, 205, "OUT 4"}};
// The keyboard followers' rows and the voices select.
constexpr RowName kKeyboardRows[] = {
    {Widget::kSelect, 63, "PIVOT"},         {Widget::kSelect, 75, "THRESH"},
    {Widget::kSelect, 87, "VOICES", 14020}, {Widget::kSelect, 87, "TRIG"},
    {Widget::kSwitch, 114, "PORTA", 4018},  {Widget::kSwitch, 114, "BEND", 4019}};

const char* rowNameOf(const Group& g, const ControlRow& row) {
    for (const RowName& n : g.rowNames) {
        if (n.widget == row.widget && n.y == row.y && (n.style < 0 || n.style == row.style.key))
            return n.text;
    }
    return nullptr;
}

// The slot a slider's handle runs in: a narrow groove down the middle of
// its frame, as far as the handle's middle travels.
Box trackOf(const Box& slider) {
    constexpr int kWidth = 4;
    constexpr int kEnds = 6;
    return {slider.x + (slider.width - kWidth) / 2, slider.y + kEnds, kWidth, slider.height - 2 * kEnds};
}

// A title printed centred over one control of a group.
struct TitleAt {
    const char* text;
    std::span<const ControlRow> rows;
    std::size_t row;
};

Box frameOf(const ControlRow& row, std::span<const StyleRow> styles) {
    Box b{row.x, row.y, row.width, row.height};
    if (b.width > 0 && b.height > 0) return b;
    const std::size_t i = static_cast<std::size_t>(row.style.key);
    switch (row.style.from) {
        case StyleFrom::kKit:
            for (const StyleRow& s : styles) {
                if (s.key == row.style.key) return {row.x, row.y, s.width, s.height};
            }
            break;
        case StyleFrom::kSharedJack:
            if (i < shared_styles::kJackRows.size())
                return {row.x, row.y, shared_styles::kJackRows[i].width, shared_styles::kJackRows[i].height};
            break;
        case StyleFrom::kSharedKnob:
            if (i < shared_styles::kKnobRows.size())
                return {row.x, row.y, shared_styles::kKnobRows[i].width, shared_styles::kKnobRows[i].height};
            break;
        case StyleFrom::kSharedSwitch:
            if (i < shared_styles::kSwitchRows.size())
                return {row.x, row.y, shared_styles::kSwitchRows[i].width,
                        shared_styles::kSwitchRows[i].height};
            break;
        case StyleFrom::kNone:
            break;
    }
    return {row.x, row.y, 0, 0};
}

// What a control's bitmap shows of its frame: a knob its disc, others the
// whole frame.
Box drawnOf(const ControlRow& row, std::span<const StyleRow> styles) {
    const Box frame = frameOf(row, styles);
    const bool knob = row.widget == Widget::kKnob || row.widget == Widget::kDoubleKnob;
    return knob && frame.width > 0 && frame.height > 0 ? knobDisc(frame) : frame;
}

// The controls a user can touch: lamps and displays only show, and the
// keyboard is played, not named.
bool touchable(Widget w) { return w != Widget::kLamp && w != Widget::kDisplay && w != Widget::kKeyboard; }

LabelKind kindOf(Widget w) {
    switch (w) {
        case Widget::kInput:
        case Widget::kModulationInput:
            return LabelKind::kInput;
        case Widget::kOutput:
            return LabelKind::kOutput;
        default:
            return LabelKind::kControl;
    }
}

// Who a control is, to tell it in a report: a jack by its cable-menu name
// (which carries its module), a control by its parameter's long name.
std::string whoOf(const ControlRow& row) {
    const char* longName =
        row.id >= 0 && kindOf(row.widget) == LabelKind::kControl ? parameterLongName(row.id) : nullptr;
    if (longName && *longName) return longName;
    std::string who = row.module && row.name && std::string_view(row.name).find(row.module) != 0
                          ? std::string(row.module) + " "
                          : std::string();
    return who + (row.name ? row.name : "control " + std::to_string(row.id));
}

// A name without the number that ends it: "OUT 12" is "OUT".
std::string stemOf(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
    if (end == text.size() || end == 0 || text[end - 1] != ' ') return text;
    return text.substr(0, end - 1);
}

// The places a w x h box may take about `d` pixels off `frame`, below,
// above, right and left of it and round its corners, the most centred
// first.
std::vector<Box> around(const Box& frame, int w, int h, int d) {
    std::vector<std::pair<int, Box>> spots;
    const int cx = frame.x + (frame.width - w) / 2;
    const int cy = frame.y + (frame.height - h) / 2;
    for (int x = frame.x - w - d; x <= frame.right() + d; ++x) {
        spots.push_back({std::abs(x - cx), {x, frame.bottom() + d, w, h}});
        spots.push_back({std::abs(x - cx), {x, frame.y - d - h, w, h}});
    }
    for (int y = frame.y - h - d; y <= frame.bottom() + d; ++y) {
        spots.push_back({std::abs(y - cy), {frame.right() + d, y, w, h}});
        spots.push_back({std::abs(y - cy), {frame.x - d - w, y, w, h}});
    }
    std::stable_sort(spots.begin(), spots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Box> out;
    out.reserve(spots.size());
    for (const auto& s : spots) out.push_back(s.second);
    return out;
}

// Names the layout finds no room for by itself, set by hand where a
// crowded picture keeps a place for them: a neighbour's name moves into
// the mini type or aside, and the controls alike in two modules take the
// same places. Each is checked as any label is; a control whose place here
// is not free is laid out as the others are.
struct SetLabel {
    int bitmap;
    // Who the control is (its parameter's long name, a jack its cable-menu
    // name).
    const char* who;
    pixel_font::Face face;
    Box box;
};
constexpr int kFrontPanelBitmap = 2003;
constexpr int kMultimodeBitmap = filter_panel::kLayoutTable[0].background;
constexpr int kCouplerBitmap = filter_panel::kLayoutTable[3].background;
constexpr int kBodeBitmap = panel2u::kBodeBackground;
constexpr int kSampleAndHoldBitmap = rack_1u::kSampleAndHoldBackground;
constexpr int kFormantBitmap = panel2u::kFormantBackground;
constexpr int kRingModBitmap = rack_1u::kRingModBackground;
constexpr pixel_font::Face kMini = pixel_font::kMini;
constexpr pixel_font::Face kNarrow = pixel_font::kNarrow;
// Pictures whose controls stand where another's do, and take its hand-set
// names: the coupler's face places its jacks and selects as the
// multimode's.
constexpr std::pair<int, int> kSetAlike[] = {{kCouplerBitmap, kMultimodeBitmap}};
constexpr SetLabel kSetLabels[] = {
    // The filter's FM inputs in the narrow type, so that the sequencer
    // select under them finds room above.
    {kMultimodeBitmap, "Filter 1 Freq. modulation 2", kNarrow, {50, 212, 19, 7}},
    {kMultimodeBitmap, "Filter 1 Freq. modulation 3", kNarrow, {75, 212, 19, 7}},
    {kMultimodeBitmap, "Sequencer source", kMini, {98, 220, 11, 5}},
    // The shifter's first two FM inputs named over them, its B output in
    // the mini type to leave them room.
    {kBodeBitmap, "Bode shifter OUT B", kMini, {74, 202, 19, 5}},
    {kBodeBitmap, "Bode shifter FM 1", kNarrow, {23, 202, 19, 9}},
    {kBodeBitmap, "Bode shifter FM 2", kNarrow, {48, 202, 19, 9}},
    {kSampleAndHoldBitmap, "S&H 1 trigg out", kNarrow, {15, 78, 39, 9}},
    // The ring modulator's mult input named under it, as its audio input
    // is, and not over it, where the name would crowd the depth input's.
    {kRingModBitmap, "Ring mod Mult", pixel_font::kLabel, {2, 200, 25, 9}},
    // The formant filter's band inputs named in one type, each over its
    // jack but the gain rows', under theirs: the frequency row of the lower
    // bands finds room over its jacks under the gain names of the upper.
    {kFormantBitmap, "Formant FM 1", kMini, {6, 23, 15, 5}},
    {kFormantBitmap, "Formant RM 1", kMini, {6, 51, 15, 5}},
    {kFormantBitmap, "Formant GM 1", kMini, {6, 104, 15, 5}},
    {kFormantBitmap, "Formant FM 2", kMini, {66, 23, 15, 5}},
    {kFormantBitmap, "Formant RM 2", kMini, {66, 51, 15, 5}},
    {kFormantBitmap, "Formant GM 2", kMini, {66, 104, 15, 5}},
    {kFormantBitmap, "Formant FM 3", kMini, {6, 112, 15, 5}},
    {kFormantBitmap, "Formant RM 3", kMini, {6, 140, 15, 5}},
    {kFormantBitmap, "Formant GM 3", kMini, {6, 193, 15, 5}},
    {kFormantBitmap, "Formant FM 4", kMini, {66, 112, 15, 5}},
    {kFormantBitmap, "Formant RM 4", kMini, {66, 140, 15, 5}},
    {kFormantBitmap, "Formant GM 4", kMini, {66, 193, 15, 5}},
    // The two VCAs name their controls alike: the trigger input over it,
    // the soft clip switch over it, so that each modulation input finds
    // room for its name over it.
    {kFrontPanelBitmap, "Trigg Envelope VCA 2", kMini, {941, 822, 15, 7}},
    {kFrontPanelBitmap, "Vca1 Soft Clip", kMini, {881, 853, 15, 5}},
    {kFrontPanelBitmap, "Vca2 Soft Clip", kMini, {942, 853, 15, 5}},
    {kFrontPanelBitmap, "VCA 1 Mod", kNarrow, {881, 876, 14, 7}},
    {kFrontPanelBitmap, "VCA 2 Mod", kNarrow, {941, 876, 14, 7}},
    {kFrontPanelBitmap, "VCA 2 Input", kNarrow, {985, 889, 9, 9}},
    // Each VCA's sustain knob named at its right, its slope knob over it:
    // under the sustain knob a name would stand over the slope knob, and
    // left of the second slope knob stands the first VCA's break knob.
    {kFrontPanelBitmap, "SustainLevel Vca1", kMini, {912, 774, 27, 5}},
    {kFrontPanelBitmap, "SustainLevel Vca2", kMini, {973, 774, 27, 5}},
    {kFrontPanelBitmap, "SlopeTime Vca1", pixel_font::kLabel, {874, 794, 31, 9}},
    {kFrontPanelBitmap, "SlopeTime Vca2", pixel_font::kLabel, {934, 794, 31, 9}},
    // The mixer's outputs named under them in one type, the last gain
    // knob beside it as the others are.
    {kFrontPanelBitmap, "Mixer Out 10", kNarrow, {527, 944, 29, 9}},
    {kFrontPanelBitmap, "Mixer Out 11", kNarrow, {577, 944, 29, 9}},
    {kFrontPanelBitmap, "Mixer Out 12", kNarrow, {627, 944, 29, 9}},
    {kFrontPanelBitmap, "Mixer Out 13", kNarrow, {677, 944, 29, 9}},
    {kFrontPanelBitmap, "Mixer Out 14", kNarrow, {727, 944, 29, 9}},
    {kFrontPanelBitmap, "Mixer Out 15", kNarrow, {777, 944, 29, 9}},
    {kFrontPanelBitmap, "Mixer Out 16", kNarrow, {827, 944, 29, 9}},
    {kFrontPanelBitmap, "Gain Mixer16", kNarrow, {842, 898, 19, 9}},
    // The mixer's modulation inputs named over them, the first as the
    // others.
    {kFrontPanelBitmap, "Mixer Mod 1", kMini, {57, 918, 19, 5}},
    {kFrontPanelBitmap, "Mixer Mod 10", kMini, {505, 918, 23, 5}},
    // Every oscillator's SQR output named at its right, as its other
    // outputs are.
    {kFrontPanelBitmap, "Osc 1 SQR", kNarrow, {139, 822, 14, 9}},
    {kFrontPanelBitmap, "Osc 5 SQR", kNarrow, {440, 822, 14, 9}},
    {kFrontPanelBitmap, "Osc 8 SQR", kNarrow, {681, 822, 14, 9}},
    {kFrontPanelBitmap, "Osc 9 SQR", kNarrow, {741, 822, 14, 9}},
    // The drivers' width knobs named at their left, so that their FM and
    // PWM columns find room for their names over them.
    {kFrontPanelBitmap, "Width Osc1-2-3", kMini, {21, 738, 19, 5}},
    {kFrontPanelBitmap, "Width Osc4-5-6", kMini, {262, 738, 19, 5}},
    {kFrontPanelBitmap, "Width Osc7-8-9", kMini, {503, 738, 19, 5}},
    // An oscillator's FM inputs named in the one gap its column of inputs
    // leaves: the first of each group's at their left, beside the driver,
    // the others' second under it.
    {kFrontPanelBitmap, "Osc 1 FM 1", kMini, {78, 811, 15, 5}},
    {kFrontPanelBitmap, "Osc 1 FM 2", kMini, {78, 824, 15, 5}},
    {kFrontPanelBitmap, "Osc 2 FM 2", kMini, {157, 838, 15, 5}},
    {kFrontPanelBitmap, "Osc 3 FM 2", kMini, {217, 838, 15, 5}},
    {kFrontPanelBitmap, "Osc 4 FM 1", kMini, {320, 811, 15, 5}},
    {kFrontPanelBitmap, "Osc 4 FM 2", kMini, {320, 824, 15, 5}},
    {kFrontPanelBitmap, "Osc 5 FM 2", kMini, {398, 838, 15, 5}},
    {kFrontPanelBitmap, "Osc 6 FM 2", kMini, {458, 838, 15, 5}},
    {kFrontPanelBitmap, "Osc 7 FM 1", kMini, {560, 811, 15, 5}},
    {kFrontPanelBitmap, "Osc 7 FM 2", kMini, {560, 824, 15, 5}},
    {kFrontPanelBitmap, "Osc 8 FM 2", kMini, {639, 838, 15, 5}},
    {kFrontPanelBitmap, "Osc 9 FM 2", kMini, {699, 838, 15, 5}},
    // The first driver's keyboard select named in the narrow type, as the
    // other two drivers' are (the others' frames are too far off this
    // place to take it).
    {kFrontPanelBitmap, "Keyboard source", kNarrow, {18, 832, 19, 9}},
    {kFrontPanelBitmap, "Sequencer LFO off", pixel_font::kLabel, {90, 171, 17, 9}},
};

// Legends set by hand at one end of a row (or column) of alike controls
// whose members have no room for names of their own, where the layout's own
// search would put the row's name among other controls: the members stand
// at `first` and every `step` from it.
struct SetLegend {
    int bitmap;
    const char* text;
    pixel_font::Face face;
    Box box;
    Box first;
    int stepX;
    int stepY;
    int members;
};
constexpr SetLegend kSetLegends[] = {
    // The mixer's invert switches, at the right of the last as the clip
    // switches' name stands over the last of theirs.
    {kFrontPanelBitmap, "INV", kMini, {863, 883, 11, 5}, {96, 878, 15, 15}, 50, 0, 16},
    // The sequencer's wait selects over the first, its step inputs under
    // the first: at their left stand the direction switch and the next
    // input.
    {kFrontPanelBitmap, "WAIT", kMini, {97, 206, 15, 5}, {97, 212, 18, 11}, 44, 0, 8},
    {kFrontPanelBitmap, "STEP", kNarrow, {94, 314, 19, 7}, {93, 292, 21, 21}, 44, 0, 8},
    // The drivers' FM and PWM inputs, each column named over its first
    // (the first driver names its FM inputs one by one at their left).
    {kFrontPanelBitmap, "PWM", pixel_font::kLabel, {60, 758, 19, 9}, {60, 768, 20, 20}, 0, 21, 2},
    {kFrontPanelBitmap, "FM", pixel_font::kLabel, {278, 758, 13, 9}, {275, 768, 20, 20}, 0, 21, 3},
    {kFrontPanelBitmap, "PWM", pixel_font::kLabel, {302, 758, 19, 9}, {302, 768, 20, 20}, 0, 21, 2},
    {kFrontPanelBitmap, "FM", pixel_font::kLabel, {519, 758, 13, 9}, {516, 768, 20, 20}, 0, 21, 3},
    {kFrontPanelBitmap, "PWM", pixel_font::kLabel, {542, 758, 19, 9}, {542, 768, 20, 20}, 0, 21, 2},
    // The keyboard followers' two trigger selects, each a row of four: the
    // first under the first follower's, the second at the right of the
    // last follower's.
    {kFrontPanelBitmap, "TRIG", kMini, {158, 1112, 15, 5}, {157, 1100, 18, 11}, 69, 0, 4},
    {kFrontPanelBitmap, "TRIG", pixel_font::kLabel, {405, 1101, 25, 9}, {179, 1100, 18, 11}, 69, 0, 4},
};

// How far off its control a name may stand once no aligned place is free.
constexpr int kNearReach = 4;

// Where a label is tried first.
enum class Side : std::uint8_t { kBelow, kAbove, kLeft, kRight };

class Layout {
public:
    Layout(int bitmap, int width, int height) {
        print.bitmap = bitmap;
        print.width = width;
        print.height = height;
    }

    void block(const Box& b) { print.widgets.push_back(b); }

    void addWidgets(const Group& g) {
        for (const ControlRow& row : g.rows) {
            if (row.menuOnly) continue;
            Box b = drawnOf(row, g.styles);
            if (b.width <= 0 || b.height <= 0) continue;
            b.x += g.dx;
            b.y += g.dy;
            print.widgets.push_back(b);
            if (touchable(row.widget)) {
                print.controls.push_back(b);
                print.controlWho.push_back({row.widget, whoOf(row)});
            }
            if (row.widget == Widget::kSlider) print.tracks.push_back(trackOf(b));
        }
    }

    // A title in a fixed band, centred, where no widget stands.
    void titleIn(const Box& band, std::string text, pixel_font::Face face = pixel_font::kLabel) {
        const int w = std::min(band.width, pixel_font::textWidth(face, text) + 2 * kPadX);
        const int h = std::min(band.height, face.glyphHeight + 2 * kPadY);
        const Box box{band.x + (band.width - w) / 2, band.y + (band.height - h) / 2, w, h};
        if (!free(box, false)) {
            print.unplaced.push_back(std::move(text));
            return;
        }
        print.labels.push_back({std::move(text), box, LabelKind::kTitle, face, {}});
    }

    // An area control labels keep off (a title band), though it is no widget.
    void reserve(const Box& b) { reserved.push_back(b); }
    // A row a view begins at: the toolbar above it would cut print across it.
    void keepWhole(int row) { viewTops.push_back(row); }

    // A label beside `frame`, at the first free place.
    void beside(const Box& frame, std::string text, LabelKind kind, Side first = Side::kBelow) {
        if (text.empty()) return;
        if (placeAnyFace(frame, text, kind, first)) return;
        waiting.push_back({std::move(text), kind, frame});
    }

    // The name in the label type; on a crowded plate in the narrow type,
    // tight in the gap beside the control, then in the mini type.
    bool placeAnyFace(const Box& frame, const std::string& text, LabelKind kind, Side first = Side::kBelow) {
        const Label* twin = twinOf(frame, text, kind);
        if (twin && pixel_font::printable(twin->face, text)) {
            const Box& own = owners[static_cast<std::size_t>(twin - print.labels.data())];
            const Box b{twin->box.x + frame.x - own.x, twin->box.y + frame.y - own.y, twin->box.width,
                        twin->box.height};
            const pixel_font::Face face = twin->face;
            if (put(frame, b, text, kind, face)) return true;
            const int padX = face.glyphWidth == pixel_font::kLabel.glyphWidth ? kPadX : 0;
            if (place(frame, text, kind, first, face, padX)) return true;
        }
        if (place(frame, text, kind, first, pixel_font::kLabel, kPadX)) return true;
        for (const pixel_font::Face& face : {pixel_font::kNarrow, pixel_font::kMini}) {
            if (pixel_font::printable(face, text) && place(frame, text, kind, first, face, 0)) return true;
        }
        // Last, the mini type with no room above or below its glyphs, for a
        // jack whose only free place is a strip along the plate's edge.
        return pixel_font::printable(pixel_font::kMini, text) &&
               place(frame, text, kind, first, pixel_font::kMini, 0, 0);
    }

    // The first free place beside `frame` for `text` in `face`; false when
    // there is none.
    bool place(const Box& frame, const std::string& text, LabelKind kind, Side first, pixel_font::Face face,
               int padX, int padY = kPadY) {
        const int w = pixel_font::textWidth(face, text) + 2 * padX;
        const int h = face.glyphHeight + 2 * padY;
        const int cx = frame.x + (frame.width - w) / 2;
        const int cy = frame.y + (frame.height - h) / 2;
        const Box below{cx, frame.bottom() + 1, w, h};
        const Box above{cx, frame.y - 1 - h, w, h};
        const Box right{frame.right() + 1, cy, w, h};
        const Box left{frame.x - 1 - w, cy, w, h};
        // Then below or above, flush with either side of the control.
        const Box belowLeft{frame.x, below.y, w, h};
        const Box belowRight{frame.right() - w, below.y, w, h};
        const Box aboveLeft{frame.x, above.y, w, h};
        const Box aboveRight{frame.right() - w, above.y, w, h};
        std::array<Box, 8> tries{below, above, right, left, belowLeft, belowRight, aboveLeft, aboveRight};
        if (first == Side::kAbove)
            tries = {above, below, right, left, aboveLeft, aboveRight, belowLeft, belowRight};
        if (first == Side::kLeft)
            tries = {left, below, above, right, belowLeft, belowRight, aboveLeft, aboveRight};
        if (first == Side::kRight)
            tries = {right, left, below, above, belowLeft, belowRight, aboveLeft, aboveRight};
        auto take = [&](const Box& b) { return put(frame, b, text, kind, face); };
        if (std::any_of(tries.begin(), tries.end(), take)) return true;
        // Then, on a crowded plate, anywhere close along its sides.
        for (int d = 1; d <= (nearAnywhere ? kNearReach : 0); ++d) {
            const std::vector<Box> spots = around(frame, w, h, d);
            if (std::any_of(spots.begin(), spots.end(), take)) return true;
        }
        return false;
    }

    // A label naming the control drawn at `frame`, when `b` is free and
    // nearer to that control than to any other.
    bool put(const Box& frame, const Box& b, const std::string& text, LabelKind kind, pixel_font::Face face) {
        if (!free(b) || !owns(frame, b)) return false;
        print.labels.push_back({text, b, kind, face, {}});
        owners.resize(print.labels.size());
        owners.back() = frame;
        return true;
    }

    // Alike outputs and knobs in a line (the nine oscillators' TRI outputs,
    // the two VCAs' knobs) are named alike: the first of them named so far,
    // whose type and place beside its control the others take where free.
    // Inputs stand too close for that: each takes the room its neighbours
    // leave.
    const Label* twinOf(const Box& frame, const std::string& text, LabelKind kind) const {
        if (kind == LabelKind::kInput) return nullptr;
        for (std::size_t i = 0; i < print.labels.size() && i < owners.size(); ++i) {
            const Label& l = print.labels[i];
            const Box& own = owners[i];
            if (own.width != frame.width || own.height != frame.height ||
                (own.x != frame.x && own.y != frame.y))
                continue;
            if (l.kind == kind && l.row.empty() && stemOf(l.text) == stemOf(text) &&
                pixel_font::textWidth(l.face, l.text) == pixel_font::textWidth(l.face, text))
                return &l;
        }
        return nullptr;
    }

    // Whether `label` stands nearer to the control drawn at `frame` than to
    // any other control, so that it cannot seem to name a neighbour.
    bool owns(const Box& frame, const Box& label) const {
        const double own = gap(frame, label);
        for (const Box& c : print.controls) {
            if (!(c == frame) && gap(c, label) <= own) return false;
        }
        return true;
    }

    // The labels that found no place beside their control: where a row of
    // controls carries the same label (the oscillators' SAW outputs, side
    // by side), the row is named once, at the first free place to the left
    // of its first control and close to it, as a modular's panel names its
    // rows. Others stay unlabelled.
    void nameRows() {
        std::vector<bool> done(waiting.size(), false);
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (done[i]) continue;
            const Waiting& first = waiting[i];
            // Alike controls on one line whose names differ only by their
            // number ("OUT 1" .. "OUT 16") share the name without it; so
            // do a column of jacks ("FM 1" .. "FM 3"), while a column of
            // knobs shares a name only where all carry it.
            const std::string stem = stemOf(first.text);
            auto alike = [&](const Waiting& o) {
                return stemOf(o.text) == stem && o.frame.height == first.frame.height &&
                       o.frame.width == first.frame.width &&
                       (o.frame.y == first.frame.y ||
                        (o.frame.x == first.frame.x &&
                         (o.text == first.text || o.kind != LabelKind::kControl)));
            };
            std::vector<Box> members;
            std::string text = first.text;
            for (std::size_t j = i; j < waiting.size(); ++j) {
                if (!alike(waiting[j])) continue;
                done[j] = true;
                members.push_back(waiting[j].frame);
                if (waiting[j].text != first.text) text = stem;
            }
            if (members.size() == 1 && placeAnyFace(members[0], text, first.kind)) continue;
            if (members.size() < 2 || !legend(text, first.kind, members)) {
                if (joinRow(text, members)) continue;
                for (std::size_t j = i; j < waiting.size(); ++j) {
                    if (!alike(waiting[j])) continue;
                    print.unplaced.push_back(waiting[j].text);
                    unplacedAt.push_back(waiting[j].frame);
                }
            }
        }
        waiting.clear();
    }

    // A row's name at the first free place close to its ends: left of its
    // first control, right of its last, then above or below either.
    bool legend(const std::string& text, LabelKind kind, const std::vector<Box>& members) {
        // A column of sliders is named by the word under it, in the line
        // its neighbours' names take, wherever the nearest slider stands.
        const bool sliders = std::all_of(members.begin(), members.end(), [&](const Box& m) {
            const auto at = std::find(print.controls.begin(), print.controls.end(), m);
            return at != print.controls.end() &&
                   print.controlWho[static_cast<std::size_t>(at - print.controls.begin())].widget ==
                       Widget::kSlider;
        });
        const auto [lo, hi] = std::minmax_element(members.begin(), members.end(),
                                                  [](const Box& a, const Box& b) { return a.x < b.x; });
        for (const pixel_font::Face& face : {pixel_font::kLabel, pixel_font::kNarrow, pixel_font::kMini}) {
            if (!pixel_font::printable(face, text)) continue;
            // The label type with room across, the smaller types tight.
            const int w = pixel_font::textWidth(face, text) +
                          (face.glyphWidth == pixel_font::kLabel.glyphWidth ? 2 * kPadX : 0);
            const int h = face.glyphHeight + 2 * kPadY;
            const int y = lo->y + (lo->height - h) / 2;
            std::vector<Box> tries;
            for (int d = 1; d <= kRowLegendReach; ++d) {
                tries.push_back({lo->x - d - w, y, w, h});
                tries.push_back({hi->right() + d, y, w, h});
            }
            const auto [up, down] = std::minmax_element(members.begin(), members.end(),
                                                        [](const Box& a, const Box& b) { return a.y < b.y; });
            for (const Box* end : {&*lo, &*hi, &*up, &*down}) {
                tries.push_back({end->x + (end->width - w) / 2, end->y - 1 - h, w, h});
                tries.push_back({end->x + (end->width - w) / 2, end->bottom() + 1, w, h});
            }
            // Then over or under any member, or in the gap between two.
            for (const Box& m : members) {
                for (int dx : {0, m.width / 2 + w / 2, -(m.width / 2 + w / 2)}) {
                    tries.push_back({m.x + (m.width - w) / 2 + dx, m.y - 1 - h, w, h});
                    tries.push_back({m.x + (m.width - w) / 2 + dx, m.bottom() + 1, w, h});
                }
            }
            // Then anywhere close round a member.
            for (int d = 1; d <= kRowLegendReach; ++d) {
                for (const Box& m : members) {
                    const std::vector<Box> spots = around(m, w, h, d);
                    tries.insert(tries.end(), spots.begin(), spots.end());
                }
            }
            for (const Box& b : tries) {
                if (!free(b) || !(sliders || nearestAnEnd(b, members))) continue;
                print.labels.push_back({text, b, kind, face, members});
                return true;
            }
        }
        return false;
    }

    // Whether a legend at `b` reads as the name of its row: the members
    // stand evenly spaced on one line, and the control nearest to it is a
    // member at an end. A legend among other controls, or by a row's
    // middle, would seem to name what stands there.
    bool nearestAnEnd(const Box& b, std::vector<Box> members) const {
        const bool across =
            std::all_of(members.begin(), members.end(), [&](const Box& m) { return m.y == members[0].y; });
        const bool down =
            std::all_of(members.begin(), members.end(), [&](const Box& m) { return m.x == members[0].x; });
        if (!across && !down) return false;
        auto at = [&](const Box& m) { return across ? m.x : m.y; };
        std::sort(members.begin(), members.end(), [&](const Box& l, const Box& r) { return at(l) < at(r); });
        const int pitch = members.size() > 1 ? at(members[1]) - at(members[0]) : 0;
        for (std::size_t k = 1; k < members.size(); ++k) {
            if (std::abs(at(members[k]) - at(members[k - 1]) - pitch) > 1) return false;
        }
        const double end = std::min(gap(b, members.front()), gap(b, members.back()));
        return std::none_of(print.controls.begin(), print.controls.end(), [&](const Box& c) {
            const bool isEnd = c == members.front() || c == members.back();
            return !isEnd && gap(b, c) <= end;
        });
    }

    // Controls whose name found no place, beside an alike control on the
    // same line named so already: that name becomes the legend of them all.
    bool joinRow(const std::string& text, const std::vector<Box>& members) {
        for (std::size_t i = 0; i < print.labels.size() && i < owners.size(); ++i) {
            Label& l = print.labels[i];
            const Box& own = owners[i];
            if (l.text != text || own.width == 0 || !l.row.empty()) continue;
            const bool alike = std::all_of(members.begin(), members.end(), [&](const Box& m) {
                return m.width == own.width && m.height == own.height && (m.y == own.y || m.x == own.x);
            });
            const bool near = std::any_of(members.begin(), members.end(),
                                          [&](const Box& m) { return gap(m, own) <= kRowJoinReach; });
            if (!alike || !near) continue;
            l.row = members;
            l.row.insert(l.row.begin(), own);
            return true;
        }
        return false;
    }

    // A control named once with the alike controls of its row.
    void byRow(const Box& frame, std::string text, LabelKind kind) {
        if (!text.empty()) waiting.push_back({std::move(text), kind, frame});
    }

    // The names of `g`'s controls set by hand for this picture, before any
    // other control's.
    void setByHand(const Group& g) {
        for (const ControlRow& row : g.rows) {
            if (row.menuOnly || !touchable(row.widget)) continue;
            Box frame = drawnOf(row, g.styles);
            frame.x += g.dx;
            frame.y += g.dy;
            const std::string who = whoOf(row);
            int bitmap = print.bitmap;
            for (const auto& [alike, model] : kSetAlike) {
                if (alike == bitmap) bitmap = model;
            }
            for (const SetLabel& s : kSetLabels) {
                if (s.bitmap != bitmap || who != s.who) continue;
                const std::string text = controlLabel(row);
                const bool fits = pixel_font::printable(s.face, text) &&
                                  pixel_font::textWidth(s.face, text) <= s.box.width &&
                                  s.face.glyphHeight <= s.box.height;
                if (fits && put(frame, s.box, text, kindOf(row.widget), s.face)) handSet.push_back(frame);
            }
        }
    }

    // The legends set by hand for this picture, before any control's name
    // but those set by hand; a legend whose place is not free is left to
    // the layout.
    void setLegendsByHand() {
        for (const SetLegend& s : kSetLegends) {
            if (s.bitmap != print.bitmap) continue;
            std::vector<Box> members;
            std::optional<LabelKind> kind;
            for (int k = 0; k < s.members; ++k) {
                const Box m{s.first.x + k * s.stepX, s.first.y + k * s.stepY, s.first.width, s.first.height};
                const auto at = std::find(print.controls.begin(), print.controls.end(), m);
                if (at == print.controls.end()) break;
                members.push_back(m);
                kind = kindOf(print.controlWho[static_cast<std::size_t>(at - print.controls.begin())].widget);
            }
            const bool fits = pixel_font::printable(s.face, s.text) &&
                              pixel_font::textWidth(s.face, s.text) <= s.box.width &&
                              s.face.glyphHeight <= s.box.height;
            if (static_cast<int>(members.size()) != s.members || !fits || !free(s.box)) continue;
            print.labels.push_back({s.text, s.box, *kind, s.face, members});
            handSet.insert(handSet.end(), members.begin(), members.end());
        }
    }

    // The controls a former layout left without a name, labelled first on
    // this one so that their neighbours' names make room for them.
    void first(std::vector<Box> frames) { urgent = std::move(frames); }
    // Whether a name with no aligned place free may stand anywhere close.
    void closeAnywhere() { nearAnywhere = true; }

    // Jacks first: a jack shows no popup, so its print is the only way to
    // know it, and it gets the nearer places.
    void labelControls(const Group& g) {
        for (bool early : {true, false}) {
            if (early && urgent.empty()) continue;
            labelControls(g, true, early);
            labelControls(g, false, early);
        }
    }

    void labelControls(const Group& g, bool jacks, bool early) {
        for (const ControlRow& row : g.rows) {
            if (row.menuOnly || (kindOf(row.widget) != LabelKind::kControl) != jacks) continue;
            Box frame = drawnOf(row, g.styles);
            if (frame.width <= 0 || frame.height <= 0) continue;
            frame.x += g.dx;
            frame.y += g.dy;
            if ((std::find(urgent.begin(), urgent.end(), frame) != urgent.end()) != early) continue;
            if (std::find(handSet.begin(), handSet.end(), frame) != handSet.end()) continue;
            const std::string text = controlLabel(row);
            const char* rowName = text.empty() && touchable(row.widget) ? rowNameOf(g, row) : nullptr;
            if (rowName) {
                byRow(frame, rowName, kindOf(row.widget));
            } else if (namedByRow(row)) {
                byRow(frame, controlLabel(row), kindOf(row.widget));
            } else {
                beside(frame, controlLabel(row), kindOf(row.widget));
            }
        }
    }

    void titleOver(const TitleAt& t, const Group& g) {
        Box frame = frameOf(t.rows[t.row], g.styles);
        frame.x += g.dx;
        frame.y += g.dy;
        beside(frame, t.text, LabelKind::kTitle, Side::kAbove);
    }

    // The print, and where the controls that found no name stand.
    Print take(std::vector<Box>* nameless = nullptr) {
        nameRows();
        if (nameless) *nameless = std::move(unplacedAt);
        return std::move(print);
    }

private:
    bool free(const Box& b, bool margin = true) const {
        const int m = margin ? 1 : 0;
        if (!Box{m, m, print.width - 2 * m, print.height - 2 * m}.contains(b)) return false;
        auto hits = [&b](const Box& o) { return o.intersects(b); };
        if (std::any_of(print.widgets.begin(), print.widgets.end(), hits)) return false;
        // Print keeps a clear pixel off a control's edge, or it seems part
        // of it.
        const Box spacedOut{b.x - 1, b.y - 1, b.width + 2, b.height + 2};
        if (std::any_of(print.controls.begin(), print.controls.end(),
                        [&](const Box& c) { return c.intersects(spacedOut); }))
            return false;
        if (std::any_of(reserved.begin(), reserved.end(), hits)) return false;
        if (std::any_of(viewTops.begin(), viewTops.end(),
                        [&b](int row) { return b.y < row && row < b.bottom(); }))
            return false;
        // Words on one line keep more than a letter's gap apart, lines a
        // clear row, or they read as one.
        return std::none_of(print.labels.begin(), print.labels.end(), [&b](const Label& l) {
            const Box spaced{l.box.x - kWordSpace, l.box.y - kLineSpace, l.box.width + 2 * kWordSpace,
                             l.box.height + 2 * kLineSpace};
            return spaced.intersects(b);
        });
    }

    struct Waiting {
        std::string text;
        LabelKind kind;
        Box frame;
    };

    Print print;
    std::vector<Box> reserved;
    std::vector<int> viewTops;
    std::vector<Waiting> waiting;
    std::vector<Box> urgent;
    std::vector<Box> unplacedAt;
    bool nearAnywhere = false;
    // The control each label placed beside one names, by the label's index.
    std::vector<Box> owners;
    // The controls named from the hand-set table.
    std::vector<Box> handSet;
};

// The layout `layOut` makes, laid out again with the controls it left
// nameless labelled first, as long as that leaves fewer of them.
template <typename LayOut>
Print fewestNameless(LayOut layOut) {
    constexpr int kRounds = 4;
    std::vector<Box> urgent;
    std::vector<Box> nameless;
    Print best = layOut(urgent, nameless);
    for (int round = 0; round < kRounds && !nameless.empty(); ++round) {
        urgent.insert(urgent.end(), nameless.begin(), nameless.end());
        Print next = layOut(urgent, nameless);
        if (next.unplaced.size() >= best.unplaced.size()) break;
        best = std::move(next);
    }
    return best;
}

// The effect page's controls: those only one page shows, and the knob both
// show (the dry level), stand on that page's picture and are named there;
// the switches both show are named on the front panel, under the picture.
enum class EffectRows : std::uint8_t { kOnePage, kBothPagesKnobs, kBothPagesSwitches };
std::vector<ControlRow> effectRows(std::span<const ControlRow> rows, EffectRows which) {
    std::vector<ControlRow> out;
    for (const ControlRow& r : rows) {
        const bool both = effects_section::onBothPages(r.id);
        const bool knob = r.widget == Widget::kKnob;
        const bool wanted = which == EffectRows::kOnePage          ? !both
                            : which == EffectRows::kBothPagesKnobs ? both && knob
                                                                   : both && !knob;
        if (wanted) out.push_back(r);
    }
    return out;
}

Print frontPanel(const std::vector<Box>& urgent, std::vector<Box>& nameless) {
    namespace dp = design_panel;
    namespace seq = sequencer_panel;
    namespace fx = effects_section;
    namespace kb = keyboard_panel;
    Layout layout(kFrontPanelBitmap, 1016, 1360);
    std::vector<Group> groups;
    for (std::span<const ControlRow> table : dp::buildOrder()) {
        groups.push_back({table, kDesignX, kDesignY, dp::styles(), kDesignRows});
    }
    static const std::vector<ControlRow> shared =
        effectRows(fx::chorusSection(), EffectRows::kBothPagesSwitches);
    for (std::span<const ControlRow> table : {seq::leadingControls(), fx::filterBankAndDelay(),
                                              std::span<const ControlRow>(shared), seq::trailingControls()}) {
        groups.push_back({table, kSequencerX, kSequencerY, seq::styles(), kSequencerRows});
    }
    groups.push_back({kb::controls(), kKeyboardX, kKeyboardY, kb::styles(), kKeyboardRows});
    // The page buttons' views in a window of the default height begin at
    // these rows: no label stands across them.
    for (int scroll : window::kPageScrolls) layout.keepWhole(window::viewTop(scroll, window::kDefaultHeight));
    layout.block(kRack2U);
    layout.block(kRack1U);
    layout.block(kVersionZone);
    layout.block(
        {kSequencerX + fx::kPictureX, kSequencerY + fx::kPictureY, fx::kPictureWidth, fx::kPictureHeight});
    for (const Group& g : groups) layout.addWidgets(g);
    // Module titles first: over the first control of each module.
    const Group& design = groups.front();
    static constexpr const char* kOscillators[] = {"OSC 1", "OSC 2", "OSC 3", "OSC 4", "OSC 5",
                                                   "OSC 6", "OSC 7", "OSC 8", "OSC 9"};
    for (std::size_t n = 0; n < std::size(kOscillators); ++n) {
        layout.titleOver({kOscillators[n], dp::kTuneKnobs, n}, design);
    }
    static constexpr const char* kDrivers[] = {"DRIVER 1", "DRIVER 2", "DRIVER 3"};
    for (std::size_t n = 0; n < std::size(kDrivers); ++n) {
        layout.titleOver({kDrivers[n], dp::kDriverFrequencyKnobs, n}, design);
    }
    layout.titleOver({"VCA 1", dp::kVcaKnobs, 0}, design);
    layout.titleOver({"VCA 2", dp::kVcaKnobs, 4}, design);
    // Over its cycle lamp, as LFO 1's plate has it.
    layout.titleOver({"LFO 2", dp::kLfo2Lamp, 0}, design);
    // The effects' sections: over the filter bank's first band and the
    // delay's tempo-sync switch.
    const Group effects{fx::filterBankAndDelay(), kSequencerX, kSequencerY, seq::styles()};
    for (const auto& [title, name] :
         {std::pair{"FILTER BANK", "Level Band"}, std::pair{"DELAY", "Delay Tempo Sync. On"}}) {
        const std::span<const ControlRow> rows = effects.rows;
        std::optional<std::size_t> first;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const char* longName = rows[i].id >= 0 ? parameterLongName(rows[i].id) : nullptr;
            if (!longName || std::string_view(longName).substr(0, std::strlen(name)) != name) continue;
            if (!first || rows[i].y < rows[*first].y ||
                (rows[i].y == rows[*first].y && rows[i].x < rows[*first].x))
                first = i;
        }
        if (first) layout.titleOver({title, rows, *first}, effects);
    }
    for (const Group& g : groups) layout.setByHand(g);
    layout.setLegendsByHand();
    layout.first(urgent);
    for (const Group& g : groups) layout.labelControls(g);
    return layout.take(&nameless);
}

// The toolbar's captions: the MIDI channel menu, the cable menu and the
// cable tension slider, printed beside them on the background.
Print toolbarBackground() {
    namespace tb = toolbar;
    Layout layout(tb::kBackground, tb::kWidth, tb::kHeight);
    auto box = [](const tb::Place& p) { return Box{p.left, p.top, p.right - p.left, p.bottom - p.top}; };
    for (const tb::Place& p : {tb::kExportMenu, tb::kMidiChannelMenu, tb::kMidiLamp, tb::kCableMenu,
                               tb::kTensionSlider, tb::kNewtonButton}) {
        layout.block(box(p));
    }
    layout.beside(box(tb::kMidiChannelMenu), "MIDI", LabelKind::kControl, Side::kLeft);
    layout.beside(box(tb::kCableMenu), "CABLES", LabelKind::kControl, Side::kLeft);
    layout.beside(box(tb::kTensionSlider), "TENSION", LabelKind::kControl, Side::kAbove);
    return layout.take();
}

Print effectPage(int bitmap, std::span<const ControlRow> rows) {
    namespace fx = effects_section;
    Layout layout(bitmap, fx::kPictureWidth, fx::kPictureHeight);
    const Group g{rows, -fx::kPictureX, -fx::kPictureY, sequencer_panel::styles()};
    // The page's title stands in the frame that lights round it on hover.
    const bool chorus = bitmap == fx::kPictureBitmaps[fx::kChorusPage];
    const auto& cadre = fx::kTitleCadres[chorus ? fx::kChorusPage : fx::kPhaserPage];
    const Box band{cadre.x - fx::kPictureX, cadre.y - fx::kPictureY, cadre.width, cadre.height};
    layout.addWidgets(g);
    const char* title = chorus ? "CHORUS" : "PHASER";
    const pixel_font::Face face = pixel_font::textWidth(pixel_font::kLabel, title) < band.width
                                      ? pixel_font::kLabel
                                      : pixel_font::kNarrow;
    layout.titleIn(band, title, face);
    layout.reserve({cadre.x - fx::kPictureX, cadre.y - fx::kPictureY, cadre.width, cadre.height});
    layout.labelControls(g);
    return layout.take();
}

Print modulePlate(int bitmap, int width, std::span<const ControlRow> rows, std::span<const StyleRow> styles,
                  const char* title) {
    return fewestNameless([&](const std::vector<Box>& urgent, std::vector<Box>& nameless) {
        Layout layout(bitmap, width, kModuleHeight);
        const Box& band = width == k1UWidth ? k1UTitleBand : k2UTitleBand;
        const Group g{rows, 0, 0, styles};
        layout.addWidgets(g);
        if (title) layout.titleIn(band, title);
        // The title zone opens the module menu and the header is copied there.
        layout.reserve(width == k1UWidth ? k1UTitleZone : k2UTitleZone);
        layout.setByHand(g);
        layout.first(urgent);
        layout.closeAnywhere();
        layout.labelControls(g);
        return layout.take(&nameless);
    });
}

// A filter face: the rows it shows, where it shows them, with its styles.
std::vector<ControlRow> filterFace(const filter_panel::Layout& face) {
    namespace fp = filter_panel;
    const std::span<const ControlRow> rows = fp::controls(0);
    std::vector<ControlRow> out;
    for (fp::Part part : fp::kAlwaysShown) {
        ControlRow r = rows[part];
        if (part == fp::kFreqMod2) r.x = face.freqMod2X;
        out.push_back(r);
    }
    for (std::size_t i = 0; i < face.shownCount; ++i) {
        const fp::Placed& p = face.shown[i];
        ControlRow r = rows[p.part];
        r.x = p.x;
        r.y = p.y;
        if (p.part == fp::kResonance && face.resonanceStyle) r.style = kitStyle(face.resonanceStyle);
        if (p.part == fp::kType && face.typeStyle) r.style = kitStyle(face.typeStyle);
        out.push_back(r);
    }
    return out;
}

std::vector<Print> build() {
    namespace fx = effects_section;
    namespace fp = filter_panel;
    namespace u1 = rack_1u;
    namespace u2 = panel2u;
    std::vector<Print> out;
    // The front panel, laid out again with the controls a layout left
    // nameless named first, as the plates are; where its rows still find no
    // room for a name at each control, a legend names them once.
    out.push_back(fewestNameless(frontPanel));
    out.push_back(toolbarBackground());
    static const std::vector<ControlRow> bothPages =
        effectRows(fx::chorusSection(), EffectRows::kBothPagesKnobs);
    static const std::vector<ControlRow> chorus = [] {
        std::vector<ControlRow> rows = effectRows(fx::chorusSection(), EffectRows::kOnePage);
        rows.insert(rows.end(), bothPages.begin(), bothPages.end());
        return rows;
    }();
    static const std::vector<ControlRow> phaser = [] {
        std::vector<ControlRow> rows(fx::phaserPage().begin(), fx::phaserPage().end());
        rows.insert(rows.end(), bothPages.begin(), bothPages.end());
        return rows;
    }();
    out.push_back(effectPage(fx::kPictureBitmaps[fx::kChorusPage], chorus));
    out.push_back(effectPage(fx::kPictureBitmaps[fx::kPhaserPage], phaser));

    static constexpr const char* kFaceNames[fp::kLayouts] = {"MULTIMODE", "LOW PASS", "HIGH PASS", "COUPLER"};
    static std::array<std::vector<ControlRow>, fp::kLayouts> faces;
    for (int f = 0; f < fp::kLayouts; ++f) {
        const fp::Layout& face = fp::kLayoutTable[f];
        faces[static_cast<std::size_t>(f)] = filterFace(face);
        out.push_back(modulePlate(face.background, k2UWidth, faces[static_cast<std::size_t>(f)], fp::styles(),
                                  kFaceNames[f]));
    }
    out.push_back(modulePlate(u2::kLfoBackground, k2UWidth, u2::kLfoControls, u2::kLfoStyles, "LFO 1"));
    out.push_back(
        modulePlate(u2::kBodeBackground, k2UWidth, u2::kBodeControls, u2::kBodeStyles, "BODE SHIFTER"));
    out.push_back(modulePlate(u2::kFormantBackground, k2UWidth, u2::kFormantControls, {}, "FORMANT"));

    static const auto envelope = u1::envelopeRows(0);
    static const auto follower = u1::followerRows(0);
    static const auto sampleAndHold = u1::sampleAndHoldRows(0);
    out.push_back(modulePlate(u1::kEnvelopeBackground, k1UWidth, envelope, {}, nullptr));
    out.push_back(modulePlate(u1::kTrigBackground, k1UWidth, u1::trigRows(), {}, "TRIG"));
    out.push_back(modulePlate(u1::kNoiseBackground, k1UWidth, u1::noiseRows(), {}, "NOISE"));
    out.push_back(modulePlate(u1::kRingModBackground, k1UWidth, u1::ringModRows(), {}, "RING MOD"));
    out.push_back(modulePlate(u1::kFollowerBackground, k1UWidth, follower, {}, nullptr));
    out.push_back(modulePlate(u1::kSampleAndHoldBackground, k1UWidth, sampleAndHold, {}, nullptr));

    // The numbered modules' headers: the title alone, on the band it fills.
    auto header = [&out](int bitmap, int width, int height, std::string text, pixel_font::Face face) {
        Layout layout(bitmap, width, height);
        layout.titleIn({0, 0, width, height}, std::move(text), face);
        out.push_back(layout.take());
    };
    for (int f = 0; f < fp::kFilters; ++f) {
        header(fp::kFirstHeaderBitmap + f, fp::kHeaderWidth, fp::kHeaderHeight,
               "FILTER " + std::to_string(f + 1), pixel_font::kMini);
    }
    for (int n = 0; n < u1::kEnvelopes; ++n) {
        header(u1::kEnvelopeHeader + n, k1UWidth, k1UTitleBand.height, "ENV " + std::to_string(n + 1),
               pixel_font::kLabel);
    }
    for (int n = 0; n < u1::kFollowers; ++n) {
        header(u1::kFollowerHeader + n, k1UWidth, k1UTitleBand.height, "FOLLOW " + std::to_string(n + 1),
               pixel_font::kLabel);
    }
    for (int n = 0; n < u1::kSampleAndHolds; ++n) {
        header(u1::kSampleAndHoldHeader + n, k1UWidth, k1UTitleBand.height, "S&H " + std::to_string(n + 1),
               pixel_font::kLabel);
    }
    return out;
}

}  // namespace

double gap(const Box& a, const Box& b) {
    const int dx = std::max({0, a.x - b.right(), b.x - a.right()});
    const int dy = std::max({0, a.y - b.bottom(), b.y - a.bottom()});
    return std::hypot(static_cast<double>(dx), static_cast<double>(dy));
}

Box knobDisc(const Box& frame) {
    const int side = static_cast<int>(std::lround(std::min(frame.width, frame.height) * kKnobDiscShare));
    return {frame.x + (frame.width - side) / 2, frame.y + (frame.height - side) / 2, side, side};
}

const std::vector<Print>& prints() {
    static const std::vector<Print> all = build();
    return all;
}

const Print* printFor(int bitmap) {
    for (const Print& p : prints()) {
        if (p.bitmap == bitmap) return &p;
    }
    return nullptr;
}

}  // namespace ostinar::panel_labels
