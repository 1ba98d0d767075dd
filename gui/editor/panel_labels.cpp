#include "gui/editor/panel_labels.h"

#include <algorithm>
#include <array>
#include <span>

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

namespace ostinar::panel_labels {

namespace {

// Where the root panel puts its three panels, the design panel its racks and
// the sequencer panel its effect page (the widget classes place them so).
constexpr int kDesignX = 3;
constexpr int kDesignY = 332;
constexpr int kSequencerX = 14;
constexpr int kSequencerY = 9;
constexpr int kKeyboardX = 0;
constexpr int kKeyboardY = 1013;
constexpr Box kRack2U{kDesignX + 28, kDesignY + 11, 480, 237};
constexpr Box kRack1U{kDesignX + 508, kDesignY + 11, 480, 237};
constexpr Box kVersionZone{kKeyboardX + 886, kKeyboardY + 115, 90, 30};

// The module plates: their size and the band their title is printed in.
constexpr int kModuleHeight = 237;
constexpr int k1UWidth = 55;
constexpr int k2UWidth = 115;
constexpr Box k1UTitleBand{0, 9, k1UWidth, 8};
constexpr Box k2UTitleBand{2, 10, 111, 7};
constexpr Box k1UTitleZone{0, 0, k1UWidth, 18};
constexpr Box k2UTitleZone{0, 0, k2UWidth, 18};
constexpr int kLabelHeight = 7 + 2 * kPadY;
// How far left of a row's first control its name may stand: farther, it
// would seem to name whatever stands there.
constexpr int kRowLegendReach = 12;

// A table of controls placed at an offset, with the style records it names.
struct Group {
    std::span<const ControlRow> rows;
    int dx = 0;
    int dy = 0;
    std::span<const StyleRow> styles;
};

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
            Box b = frameOf(row, g.styles);
            if (b.width <= 0 || b.height <= 0) continue;
            b.x += g.dx;
            b.y += g.dy;
            print.widgets.push_back(b);
        }
    }

    // A title in a fixed band, centred, where no widget stands.
    void titleIn(const Box& band, std::string text, pixel_font::Face face = pixel_font::kLabel) {
        const int w = pixel_font::textWidth(face, text) + 2 * kPadX;
        const int h = std::min(band.height, face.glyphHeight + 2 * kPadY);
        const Box box{band.x + (band.width - w) / 2, band.y + (band.height - h) / 2, w, h};
        if (!free(box, false)) {
            print.unplaced.push_back(std::move(text));
            return;
        }
        print.labels.push_back({std::move(text), box, LabelKind::kTitle, face});
    }

    // An area control labels keep off (a title band), though it is no widget.
    void reserve(const Box& b) { reserved.push_back(b); }

    // A label beside `frame`, at the first free place.
    void beside(const Box& frame, std::string text, LabelKind kind, Side first = Side::kBelow) {
        if (text.empty()) return;
        if (place(frame, text, kind, first, pixel_font::kLabel, kPadX)) return;
        // A jack in a column of jacks: its name in the narrow type, tight in
        // the gap beside it.
        const bool jack = kind == LabelKind::kInput || kind == LabelKind::kOutput;
        if (jack && pixel_font::printable(pixel_font::kNarrow, text) &&
            place(frame, text, kind, Side::kRight, pixel_font::kNarrow, 0))
            return;
        waiting.push_back({std::move(text), kind, frame});
    }

    // The first free place beside `frame` for `text` in `face`; false when
    // there is none.
    bool place(const Box& frame, const std::string& text, LabelKind kind, Side first, pixel_font::Face face,
               int padX) {
        const int w = pixel_font::textWidth(face, text) + 2 * padX;
        const int h = kLabelHeight;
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
        for (const Box& b : tries) {
            if (!free(b)) continue;
            print.labels.push_back({text, b, kind, face});
            return true;
        }
        return false;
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
            int members = 0;
            int leftmost = first.frame.x;
            for (std::size_t j = i; j < waiting.size(); ++j) {
                const Waiting& o = waiting[j];
                if (o.text != first.text || o.frame.y != first.frame.y ||
                    o.frame.height != first.frame.height)
                    continue;
                done[j] = true;
                ++members;
                leftmost = std::min(leftmost, o.frame.x);
            }
            const int w = pixel_font::textWidth(pixel_font::kLabel, first.text) + 2 * kPadX;
            const int y = first.frame.y + (first.frame.height - kLabelHeight) / 2;
            bool placed = false;
            const int farthest = std::max(1, leftmost - 1 - w - kRowLegendReach);
            for (int x = leftmost - 1 - w; members > 1 && x >= farthest && !placed; --x) {
                const Box b{x, y, w, kLabelHeight};
                if (!free(b)) continue;
                print.labels.push_back({first.text, b, first.kind, pixel_font::kLabel});
                placed = true;
            }
            if (!placed) {
                for (std::size_t j = i; j < waiting.size(); ++j) {
                    const Waiting& o = waiting[j];
                    if (o.text == first.text && o.frame.y == first.frame.y &&
                        o.frame.height == first.frame.height)
                        print.unplaced.push_back(o.text);
                }
            }
        }
        waiting.clear();
    }

    void labelControls(const Group& g) {
        for (const ControlRow& row : g.rows) {
            if (row.menuOnly) continue;
            Box frame = frameOf(row, g.styles);
            if (frame.width <= 0 || frame.height <= 0) continue;
            frame.x += g.dx;
            frame.y += g.dy;
            beside(frame, controlLabel(row), kindOf(row.widget));
        }
    }

    void titleOver(const TitleAt& t, const Group& g) {
        Box frame = frameOf(t.rows[t.row], g.styles);
        frame.x += g.dx;
        frame.y += g.dy;
        beside(frame, t.text, LabelKind::kTitle, Side::kAbove);
    }

    Print take() {
        nameRows();
        return std::move(print);
    }

private:
    bool free(const Box& b, bool margin = true) const {
        const int m = margin ? 1 : 0;
        if (!Box{m, m, print.width - 2 * m, print.height - 2 * m}.contains(b)) return false;
        auto hits = [&b](const Box& o) { return o.intersects(b); };
        if (std::any_of(print.widgets.begin(), print.widgets.end(), hits)) return false;
        if (std::any_of(reserved.begin(), reserved.end(), hits)) return false;
        return std::none_of(print.labels.begin(), print.labels.end(),
                            [&b](const Label& l) { return l.box.intersects(b); });
    }

    struct Waiting {
        std::string text;
        LabelKind kind;
        Box frame;
    };

    Print print;
    std::vector<Box> reserved;
    std::vector<Waiting> waiting;
};

// The effect page's controls that only one page shows, on that page's picture.
std::vector<ControlRow> pageOnly(std::span<const ControlRow> rows, bool keepShared) {
    std::vector<ControlRow> out;
    for (const ControlRow& r : rows) {
        if (keepShared == effects_section::onBothPages(r.id)) out.push_back(r);
    }
    return out;
}

Print frontPanel() {
    namespace dp = design_panel;
    namespace seq = sequencer_panel;
    namespace fx = effects_section;
    namespace kb = keyboard_panel;
    Layout layout(2003, 1016, 1360);
    std::vector<Group> groups;
    for (std::span<const ControlRow> table : dp::buildOrder()) {
        groups.push_back({table, kDesignX, kDesignY, dp::styles()});
    }
    static const std::vector<ControlRow> shared = pageOnly(fx::chorusSection(), true);
    for (std::span<const ControlRow> table : {seq::leadingControls(), fx::filterBankAndDelay(),
                                              std::span<const ControlRow>(shared), seq::trailingControls()}) {
        groups.push_back({table, kSequencerX, kSequencerY, seq::styles()});
    }
    groups.push_back({kb::controls(), kKeyboardX, kKeyboardY, kb::styles()});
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
    layout.titleOver({"LFO 2", dp::kLfo2Controls, 0}, design);
    for (const Group& g : groups) layout.labelControls(g);
    return layout.take();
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
    for (const auto& c : fx::kTitleCadres)
        layout.block({c.x - fx::kPictureX, c.y - fx::kPictureY, c.width, c.height});
    layout.addWidgets(g);
    layout.labelControls(g);
    return layout.take();
}

Print modulePlate(int bitmap, int width, std::span<const ControlRow> rows, std::span<const StyleRow> styles,
                  const char* title) {
    Layout layout(bitmap, width, kModuleHeight);
    const Box& band = width == k1UWidth ? k1UTitleBand : k2UTitleBand;
    const Group g{rows, 0, 0, styles};
    layout.addWidgets(g);
    if (title) layout.titleIn(band, title);
    // The title zone opens the module menu and the header is copied there.
    layout.reserve(width == k1UWidth ? k1UTitleZone : k2UTitleZone);
    layout.labelControls(g);
    return layout.take();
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
    out.push_back(frontPanel());
    out.push_back(toolbarBackground());
    static const std::vector<ControlRow> chorus = pageOnly(fx::chorusSection(), false);
    out.push_back(effectPage(fx::kPictureBitmaps[fx::kChorusPage], chorus));
    out.push_back(effectPage(fx::kPictureBitmaps[fx::kPhaserPage], fx::phaserPage()));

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
        modulePlate(u2::kBodeBackground, k2UWidth, u2::kBodeControls, u2::kBodeStyles, "FREQ SHIFT"));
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
        header(fp::kFirstHeaderBitmap + f, 33, 5, "FILTER " + std::to_string(f + 1), pixel_font::kMini);
    }
    for (int n = 0; n < u1::kEnvelopes; ++n) {
        header(u1::kEnvelopeHeader + n, k1UWidth, 8, "ENV " + std::to_string(n + 1), pixel_font::kLabel);
    }
    for (int n = 0; n < u1::kFollowers; ++n) {
        header(u1::kFollowerHeader + n, k1UWidth, 8, "FOLLOW " + std::to_string(n + 1), pixel_font::kLabel);
    }
    for (int n = 0; n < u1::kSampleAndHolds; ++n) {
        header(u1::kSampleAndHoldHeader + n, k1UWidth, 8, "S&H " + std::to_string(n + 1), pixel_font::kLabel);
    }
    return out;
}

}  // namespace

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
