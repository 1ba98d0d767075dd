// The whole 1016 x 1360 patch panel drawn offscreen as the README's picture
// is drawn, written as PNG and read back, against the tables the panels are
// built from: for a sample of rows of every table, the widget under the
// centre of the row's rectangle has the row's class and id, and the picture
// there shows the row's style bitmap at the frame for the current value.
// Then a cable patched by dragging is seen in the picture, in its colour,
// all the way between its two jacks.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "gui/editor/design_panel_mixer.h"
#include "gui/editor/effects_section_table.h"
#include "gui/editor/keyboard_panel_table.h"
#include "gui/editor/sequencer_panel_table.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/editor/zorm_keyboard_panel.h"
#include "gui/editor/zorm_sequencer_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_double_knob.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/a_modulation_input.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/cable_value.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/clock.h"
#include "tests/gui/editor/panel_rig.h"
#include "tests/gui/toolkit/whole_keys.h"
#include "tools/panel-picture/panel_picture.h"

namespace ostinar {
namespace {

constexpr int kPanelWidth = 1016;
constexpr int kPanelHeight = 1360;

// One panel's tables: where the panel lies in the patch panel, its style
// records and its control tables.
struct PanelTables {
    const char* panel;
    int x, y;
    std::span<const StyleRow> styles;
    std::vector<std::span<const ControlRow>> tables;
};

std::vector<PanelTables> shownTables() {
    const auto design = ZormDesignPanel::buildOrder();
    return {
        {"design", ZormDesignPanel::kX, ZormDesignPanel::kY, ZormDesignPanel::styleRows(),
         std::vector<std::span<const ControlRow>>(design.begin(), design.end())},
        {"sequencer",
         14,
         9,
         sequencer_panel::styles(),
         {sequencer_panel::leadingControls(), effects_section::filterBankAndDelay(),
          effects_section::chorusSection(), sequencer_panel::trailingControls()}},
        {"keyboard", 0, 1013, keyboard_panel::styles(), {keyboard_panel::controls()}},
    };
}

// The rows of a table the sample takes: the first, middle and last placed ones.
std::vector<const ControlRow*> sampleOf(std::span<const ControlRow> table) {
    std::vector<const ControlRow*> placed;
    for (const ControlRow& row : table) {
        if (!row.menuOnly) placed.push_back(&row);
    }
    std::vector<const ControlRow*> sample;
    if (placed.empty()) return sample;
    for (std::size_t i : {std::size_t{0}, placed.size() / 2, placed.size() - 1}) {
        if (std::find(sample.begin(), sample.end(), placed[i]) == sample.end()) sample.push_back(placed[i]);
    }
    return sample;
}

// The id a widget acts on, as its row names it; nullopt for a class without one.
std::optional<int> idOf(AComponent* c) {
    if (auto* knob = dynamic_cast<AKnob*>(c)) return knob->getEditedId();
    if (auto* toggle = dynamic_cast<ASwitch*>(c)) return toggle->getParameterId();
    if (auto* select = dynamic_cast<ASelect*>(c)) return select->getParameterId();
    if (auto* slider = dynamic_cast<ASlider*>(c)) return slider->getParameterId();
    if (auto* pad = dynamic_cast<AJoystick*>(c)) return pad->getXParameterId();
    if (auto* jack = dynamic_cast<ACable*>(c)) return jack->getId();
    return std::nullopt;
}

bool hasParameter(Widget w) {
    switch (w) {
        case Widget::kKnob:
        case Widget::kDoubleKnob:
        case Widget::kSwitch:
        case Widget::kSelect:
        case Widget::kSlider:
        case Widget::kJoystick:
            return true;
        default:
            return false;
    }
}

// A style record as the test reads it from the tables, not from the widget.
struct Strip {
    CBitmap* bitmap = nullptr;
    int width = 0;
    int height = 0;
    int frames = 1;
    bool transparent = true;
    bool reversed = false;
    bool connectedFrame = false;
    // Sliders: the handle strip and its place; joysticks draw `bitmap` behind.
    CBitmap* handle = nullptr;
    int handleWidth = 0, handleHeight = 0, handleX = 0, handleY = 0, travel = 0, steps = 0;
};

// A bitmap drawn into a widget's rectangle: `dest` in widget coordinates,
// from `source` in the bitmap.
struct Layer {
    CBitmap* bitmap;
    CPoint source;
    CRect dest;
    bool transparent;
};

CColor pixelOf(const juce::Image& image, int x, int y) {
    const juce::Colour c = image.getPixelAt(x, y);
    return {c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()};
}

bool near(const CColor& a, const CColor& b) {
    constexpr int kTolerance = 6;
    return std::abs(a.red - b.red) <= kTolerance && std::abs(a.green - b.green) <= kTolerance &&
           std::abs(a.blue - b.blue) <= kTolerance;
}

// How many opaque pixels the layers put into the widget's rectangle at
// (x, y) of the picture where `shows` says the widget is on top, and how
// many of them the picture shows. A later layer covers an earlier one, as in
// drawing; the key colour of a transparent layer and pixels that are not
// fully opaque (blended) count for nothing.
struct Match {
    int counted = 0;
    int matching = 0;
    double fraction() const { return counted ? static_cast<double>(matching) / counted : 0.0; }
};

Match compare(const juce::Image& picture, int x, int y, int width, int height,
              const std::vector<Layer>& layers, const std::function<bool(int, int)>& shows) {
    Match m;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            if (!shows(x + px, y + py)) continue;
            std::optional<CColor> expected;
            for (const Layer& layer : layers) {
                if (!layer.bitmap || !layer.dest.pointInside(CPoint(px, py))) continue;
                const int bx = layer.source.x + px - layer.dest.left;
                const int by = layer.source.y + py - layer.dest.top;
                const juce::Image& image = layer.bitmap->image();
                if (bx < 0 || by < 0 || bx >= image.getWidth() || by >= image.getHeight()) continue;
                const CColor c = pixelOf(image, bx, by);
                if (layer.transparent && c == layer.bitmap->getTransparentColor()) continue;
                expected = c.alpha == 255 ? std::optional<CColor>(c) : std::nullopt;
            }
            if (!expected) continue;
            ++m.counted;
            if (near(pixelOf(picture, x + px, y + py), *expected)) ++m.matching;
        }
    }
    return m;
}

class PatchPanelSnapshotTest : public test::PanelRig {
protected:
    // The style a row names: the panel's own record by key, or the GUI
    // interface's shared one.
    Strip stripOf(const PanelTables& panel, const ControlRow& row) {
        Strip s;
        switch (row.style.from) {
            case StyleFrom::kKit: {
                for (const StyleRow& r : panel.styles) {
                    if (r.key != row.style.key) continue;
                    s.bitmap = r.bitmap ? getBitmap(r.bitmap) : nullptr;
                    s.width = r.width;
                    s.height = r.height;
                    s.frames = r.kind == StyleKind::kKnob || r.kind == StyleKind::kSwitch ||
                                       r.kind == StyleKind::kJack
                                   ? std::max(r.count, 1)
                                   : 1;
                    s.reversed = r.reversed;
                    s.connectedFrame = r.connectedFrame;
                    if (r.kind == StyleKind::kSlider) {
                        s.handle = getBitmap(r.bitmap2);
                        s.handleWidth = r.extra[0];
                        s.handleHeight = r.extra[1];
                        s.handleX = r.extra[2];
                        s.handleY = r.extra[3];
                        s.travel = r.extra[4];
                        s.steps = r.count;
                    }
                }
                break;
            }
            case StyleFrom::kSharedJack:
                if (JackStyle* j = gui().jackStyle(row.style.key)) {
                    s = {j->bitmap, j->width, j->height, j->frames, j->transparent};
                    s.connectedFrame = j->connectedFrame;
                }
                break;
            case StyleFrom::kSharedKnob:
                if (KnobStyle* k = gui().knobStyle(row.style.key)) {
                    s = {k->strip, k->width, k->height, k->frames, k->transparent, k->reversed};
                }
                break;
            case StyleFrom::kSharedSwitch:
                if (SwitchStyle* w = gui().switchStyle(row.style.key)) {
                    s = {w->strip, w->width, w->height, w->frames, w->transparent, w->reversed};
                }
                break;
            case StyleFrom::kNone:
                break;
        }
        return s;
    }

    // The row's rectangle in the patch panel.
    static CRect rectOf(const PanelTables& panel, const ControlRow& row, const Strip& style) {
        const int w = row.width > 0 && row.height > 0 ? row.width : style.width;
        const int h = row.width > 0 && row.height > 0 ? row.height : style.height;
        return CRect(panel.x + row.x, panel.y + row.y, panel.x + row.x + w, panel.y + row.y + h);
    }

    // The strip frame a row's widget shows for the current value of its ids,
    // or -1 for a widget that shows a picture without frames.
    int frameFor(const ControlRow& row, const Strip& s, AComponent* widget) {
        const float v = interface().getParameter(row.id);
        switch (row.widget) {
            case Widget::kKnob:
                return s.reversed ? s.frames - 1 - frameFromValue(v, s.frames) : frameFromValue(v, s.frames);
            case Widget::kDoubleKnob: {
                const float fine = interface().getParameter(row.secondId);
                const float combined = v + (fine - 0.5f) * 2.0f * ADoubleKnob::kFineSpan;
                return static_cast<int>(
                    std::clamp(std::round(float(s.frames - 1) * combined), 0.0f, float(s.frames - 1)));
            }
            case Widget::kSwitch:
                return s.reversed ? s.frames - 1 - frameFromValue(v, s.frames) : frameFromValue(v, s.frames);
            case Widget::kKickButton:  // released: the second frame
                return s.reversed ? 0 : 1;
            case Widget::kLamp:  // no parameter: what its owner lit
                return static_cast<ALamp*>(widget)->getLit();
            case Widget::kInput:
                return s.connectedFrame && cableOutputOf(v) >= 0 ? 1 : 0;
            case Widget::kModulationInput: {
                if (cableOutputOf(v) < 0) return std::min(AModulationInput::kUnpluggedFrame, s.frames - 1);
                const float amount = interface().getParameter(row.secondId);
                return std::clamp(static_cast<int>(std::trunc(float(s.frames - 1) * amount)), 0,
                                  s.frames - 1);
            }
            case Widget::kOutput:
                return 0;
            default:
                return -1;
        }
    }

    std::vector<Layer> layersFor(const ControlRow& row, const Strip& s, int frame, int width, int height) {
        const CRect whole(0, 0, width, height);
        if (row.widget == Widget::kSlider) {
            std::vector<Layer> layers;
            if (s.bitmap) layers.push_back({s.bitmap, CPoint(0, 0), whole, false});
            const float v = std::clamp(interface().getParameter(row.id), 0.0f, 1.0f);
            float t = 1.0f - v;
            if (s.steps > 0)
                t = 1.0f - float(std::min(int(float(s.steps) * v), s.steps - 1)) / float(s.steps - 1);
            const int top = s.handleY + static_cast<int>(t * float(s.travel));
            layers.push_back(
                {s.handle, CPoint(0, 0), CRect(CPoint(s.handleX, top), s.handleWidth, s.handleHeight), true});
            return layers;
        }
        if (frame < 0) return {{s.bitmap, CPoint(0, 0), whole, false}};
        return {{s.bitmap, CPoint(0, frame * s.height), whole, s.transparent}};
    }

    // Sets the parameter widgets of the sample to values spread over their
    // range, so neighbouring controls show different frames.
    void spreadValues(const std::vector<PanelTables>& panels) {
        static constexpr float kValues[] = {0.2f, 0.45f, 0.7f, 0.95f};
        int n = 0;
        for (const PanelTables& panel : panels) {
            for (auto table : panel.tables) {
                for (const ControlRow* row : sampleOf(table)) {
                    if (!hasParameter(row->widget) || row->id == effects_section::kPageParameter) continue;
                    interface().setParameter(row->id, kValues[n++ % 4]);
                    if (row->widget == Widget::kJoystick)
                        interface().setParameter(row->secondId, kValues[n++ % 4]);
                }
            }
        }
    }

    // The picture written as PNG into the test's folder and read back.
    juce::Image snapshot(const std::string& name) {
        const std::filesystem::path file = test::PrivateDataFolder::root / (name + ".png");
        EXPECT_TRUE(panel_picture::writePng(panel_picture::draw(root()), file));
        juce::Image read = juce::ImageFileFormat::loadFrom(juce::File(file.string()));
        EXPECT_TRUE(read.isValid()) << file;
        return read;
    }

    // Checks one row against the widget tree and the picture.
    void checkRow(const juce::Image& picture, const PanelTables& panel, const ControlRow& row) {
        const std::string where = std::string(panel.panel) + " id " + std::to_string(row.id) + " at " +
                                  std::to_string(row.x) + "," + std::to_string(row.y);
        const Strip style = stripOf(panel, row);
        const CRect rect = rectOf(panel, row, style);
        AComponent* widget = at(rect.left + rect.width() / 2, rect.top + rect.height() / 2);
        ASSERT_NE(widget, nullptr) << where;
        EXPECT_TRUE(test::isOfClass(widget, row.widget)) << where;
        if (const auto id = idOf(widget)) {
            EXPECT_EQ(*id, row.id) << where;
        }
        if (row.widget == Widget::kKeyboard) return;  // measured on its own
        ASSERT_NE(style.bitmap != nullptr || style.handle != nullptr, false) << where;

        // Where a later control overlaps this one, the later one is drawn.
        const auto onTop = [&](int x, int y) { return at(x, y) == widget; };
        const int frame = frameFor(row, style, widget);
        const Match shown = compare(picture, rect.left, rect.top, rect.width(), rect.height(),
                                    layersFor(row, style, frame, rect.width(), rect.height()), onTop);
        ASSERT_GT(shown.counted, 0) << where;
        // Text on selects and displays and the handle and shaft over a
        // joystick's picture leave some pixels to others.
        EXPECT_GE(shown.fraction(), 0.7) << where << ": " << shown.matching << " of " << shown.counted;
        // No other frame of the strip fits the picture better.
        for (int other = 0; frame >= 0 && other < style.frames; ++other) {
            if (other == frame) continue;
            const Match m = compare(picture, rect.left, rect.top, rect.width(), rect.height(),
                                    layersFor(row, style, other, rect.width(), rect.height()), onTop);
            EXPECT_LE(m.matching, shown.matching)
                << where << ": frame " << other << " fits better than " << frame;
        }
    }
};

TEST_F(PatchPanelSnapshotTest, EveryTablesSampleLiesUnderItsCentreAndShowsItsFrameInThePicture) {
    const std::vector<PanelTables> panels = shownTables();
    spreadValues(panels);
    const juce::Image picture = snapshot("patch-panel");
    ASSERT_EQ(picture.getWidth(), kPanelWidth);
    ASSERT_EQ(picture.getHeight(), kPanelHeight);
    int rows = 0;
    for (const PanelTables& panel : panels) {
        for (auto table : panel.tables) {
            for (const ControlRow* row : sampleOf(table)) {
                checkRow(picture, panel, *row);
                ++rows;
            }
        }
    }
    EXPECT_GT(rows, 0);

    // The phaser page takes the chorus page's place when 424 says so.
    interface().setParameter(effects_section::kPageParameter, 1.0f);
    const juce::Image phaser = snapshot("patch-panel-phaser");
    const PanelTables page{"phaser page", 14, 9, sequencer_panel::styles(), {effects_section::phaserPage()}};
    for (const ControlRow* row : sampleOf(effects_section::phaserPage())) checkRow(phaser, page, *row);
}

TEST_F(PatchPanelSnapshotTest, TheNamedControlsSitAtTheirPlacesAndShowTheirFrames) {
    struct Case {
        Widget widget;
        int id;
        int x, y, width, height;  // in the patch panel
    };
    const Case cases[] = {
        {Widget::kKnob, 932, 32, 638, 52, 51},    // driver 1's frequency
        {Widget::kKnob, 190, 56, 882, 44, 42},    // mixer gain
        {Widget::kInput, 660, 904, 884, 19, 19},  // VCA 1 "Input"
        {Widget::kKnob, 236, 33, 45, 0, 0},       // sequencer rate
    };
    const std::vector<PanelTables> panels = shownTables();
    spreadValues(panels);
    for (const Case& c : cases) interface().setParameter(c.id, 0.7f);
    const juce::Image picture = snapshot("patch-panel-named");
    for (const Case& c : cases) {
        const ControlRow* found = nullptr;
        const PanelTables* in = nullptr;
        for (const PanelTables& panel : panels) {
            for (auto table : panel.tables) {
                for (const ControlRow& row : table) {
                    if (row.widget == c.widget && row.id == c.id && !row.menuOnly) found = &row, in = &panel;
                }
            }
        }
        ASSERT_NE(found, nullptr) << c.id;
        const CRect rect = rectOf(*in, *found, stripOf(*in, *found));
        EXPECT_EQ(rect.left, c.x) << c.id;
        EXPECT_EQ(rect.top, c.y) << c.id;
        if (c.width > 0) {
            EXPECT_EQ(rect.width(), c.width) << c.id;
            EXPECT_EQ(rect.height(), c.height) << c.id;
        }
        checkRow(picture, *in, *found);
    }
}

// The keyboard at (207, 1180), 776 x 122: five octaves and a top C, seen in
// the picture as 25 black keys across its upper part and 36 white keys
// across its lower part, each white key whole: no panel between the black
// keys.
TEST_F(PatchPanelSnapshotTest, TheKeyboardShowsItsKeysInThePicture) {
    auto* keys = dynamic_cast<AKeyboard*>(at(207 + 776 / 2, 1180 + 122 / 2));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->getParent()->getX() + keys->getX(), 207);
    EXPECT_EQ(keys->getParent()->getY() + keys->getY(), 1180);
    EXPECT_EQ(keys->getWidth(), 776);
    EXPECT_EQ(keys->getHeight(), 122);
    const juce::Image picture = snapshot("patch-panel-keys");

    // Runs of pixels along a row of the picture whose brightness `is` accepts.
    const auto runs = [&](int y, auto is) {
        int count = 0;
        bool inRun = false;
        for (int x = 207; x < 207 + 776; ++x) {
            const CColor c = pixelOf(picture, x, y);
            const bool in = is((c.red + c.green + c.blue) / 3);
            if (in && !inRun) ++count;
            inRun = in;
        }
        return count;
    };
    EXPECT_EQ(runs(1180 + 20, [](int b) { return b < 40; }), 25) << "black keys";
    EXPECT_EQ(runs(1180 + 110, [](int b) { return b > 200; }), 36) << "white keys";
    const std::vector<int> broken =
        test::brokenWhiteKeyColumns(picture, CRect(207, 1180, 207 + 776, 1180 + 122));
    EXPECT_TRUE(broken.empty()) << broken.size() << " broken columns, the first at x " << broken.front();
}

// The picture tool opens the editor itself through the plug-in's dispatcher,
// draws the same picture an open editor shows, and closes the editor again.
TEST_F(PatchPanelSnapshotTest, TheToolDrawsWhatTheOpenEditorShowsAndClosesTheEditor) {
    const juce::Image shown = panel_picture::draw(root());
    // Lamps follow the engine's ticks and hold for a while of real time:
    // their pixels may differ between two openings.
    std::vector<bool> lamp(kPanelWidth * kPanelHeight);
    for (int y = 0; y < kPanelHeight; ++y) {
        for (int x = 0; x < kPanelWidth; ++x)
            lamp[y * kPanelWidth + x] = dynamic_cast<ALamp*>(at(x, y)) != nullptr;
    }
    close();
    const juce::Image drawn = panel_picture::drawEditorOf(*plugin);
    EXPECT_EQ(editor().getPanel(), nullptr) << "closed again";
    ASSERT_EQ(drawn.getWidth(), kPanelWidth);
    ASSERT_EQ(drawn.getHeight(), kPanelHeight);
    int differing = 0;
    for (int y = 0; y < kPanelHeight; ++y) {
        for (int x = 0; x < kPanelWidth; ++x) {
            if (!lamp[y * kPanelWidth + x] && !(pixelOf(shown, x, y) == pixelOf(drawn, x, y))) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);

    const juce::Image half = panel_picture::scaledDown(drawn, 2);
    EXPECT_EQ(half.getWidth(), kPanelWidth / 2);
    EXPECT_EQ(half.getHeight(), kPanelHeight / 2);
    EXPECT_FALSE(panel_picture::writePng(half, test::PrivateDataFolder::root / "missing" / "half.png"));
}

// "Out 3" dragged onto "In 1" sets 664 to 59 and draws a blue cable: the
// picture after the drop differs from the one before by bluish pixels in
// every column between the two jacks.
TEST_F(PatchPanelSnapshotTest, ACableDraggedFromOut3OntoIn1IsDrawnBlueBetweenTheJacks) {
    const PanelTables design = shownTables()[0];
    ACableOutput* out3 = nullptr;
    ACableInput* in1 = nullptr;
    for (const ControlRow& row : design_panel::kMixerJacks) {
        const CPoint centre(design.x + row.x + 9, design.y + row.y + 9);
        if (row.widget == Widget::kOutput && row.id == 59)
            out3 = dynamic_cast<ACableOutput*>(at(centre.x, centre.y));
        if (row.widget == Widget::kInput && row.id == 664)
            in1 = dynamic_cast<ACableInput*>(at(centre.x, centre.y));
    }
    ASSERT_NE(out3, nullptr);
    ASSERT_NE(in1, nullptr);
    ASSERT_EQ(out3->getName(), "Out 3");
    ASSERT_EQ(in1->getName(), "In 1");

    const juce::Image before = snapshot("patch-panel-unpatched");
    CableConnectionManager& manager = *interface().getConnectionManager();
    const CPoint from = out3->centre();
    const CPoint to = in1->centre();
    manager.beginDragFromOutput(out3, from.x, from.y);
    manager.drop(to.x, to.y);
    EXPECT_FLOAT_EQ(plugin->getParameter(664), 59.0f);
    // The editor's idle lays the cable; its physics then settle it.
    idle();
    const int64_t start = currentTimeMillis();
    for (int second = 1; second <= 20; ++second) root().getView().step(start + 1000 * second);
    const juce::Image after = snapshot("patch-panel-patched");

    const auto bluish = [](const CColor& c) { return c.blue >= c.green && c.blue >= c.red + 32; };
    const int left = std::min(from.x, to.x), right = std::max(from.x, to.x);
    const int top = std::min(from.y, to.y), bottom = std::max(from.y, to.y);
    const bool across = right - left >= bottom - top;
    // New bluish pixels only between the jacks (their edges included).
    constexpr int kJackRadius = 10;
    int blue = 0, outside = 0;
    for (int y = 0; y < kPanelHeight; ++y) {
        for (int x = 0; x < kPanelWidth; ++x) {
            const CColor a = pixelOf(before, x, y), b = pixelOf(after, x, y);
            if (a == b || !bluish(b)) continue;
            ++blue;
            const int along = across ? x : y;
            if (along < (across ? left : top) - kJackRadius ||
                along > (across ? right : bottom) + kJackRadius)
                ++outside;
        }
    }
    EXPECT_GT(blue, 0);
    EXPECT_EQ(outside, 0) << "bluish pixels beyond the jacks";
    // Every column (or row, for a steep cable) between the jacks holds a new bluish pixel.
    for (int i = across ? left : top; i <= (across ? right : bottom); ++i) {
        bool found = false;
        for (int j = 0; j < (across ? kPanelHeight : kPanelWidth) && !found; ++j) {
            const int x = across ? i : j, y = across ? j : i;
            found = bluish(pixelOf(after, x, y)) && !(pixelOf(before, x, y) == pixelOf(after, x, y));
        }
        EXPECT_TRUE(found) << (across ? "column " : "row ") << i;
    }
}

}  // namespace
}  // namespace ostinar
