// The print of the panels as a musician meets it, page by page: on each of
// the three page views nearly every control a user can touch stands close
// to a name of its own or to the legend of its row, no two printed words
// touch, and no control is drawn over print. Computed from the labels and
// the controls the layout keeps for every picture.
#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "gui/editor/effects_section_table.h"
#include "gui/editor/modules/panel2u_module_tables.h"
#include "gui/editor/page_tops.h"
#include "gui/editor/panel_labels.h"
#include "gui/editor/panel_words.h"
#include "gui/editor/shared_style_table.h"
#include "gui/editor/window_height.h"
#include "gui/editor/zorm_panel.h"
#include "platform/widgetkit/bitmap_resources.h"

namespace ostinar {
namespace {

using panel_labels::Box;
using panel_labels::gap;
using panel_labels::Label;
using panel_labels::Print;

// A label names a control within this reach, when nearer to it than to any
// other control.
constexpr double kReach = 28.0;
// The share of a page's controls that must be named.
constexpr int kNamedPercent = 95;

constexpr int kFrontPanel = 2003;
// Where the racks' plates and the effect page stand on the patch panel.
constexpr int kRackTop = 343;
constexpr int kRackBottom = kRackTop + 237;
constexpr int kRack2ULeft = 31;
constexpr int kRack1ULeft = 511;
constexpr int kEffectPageX = 14 + effects_section::kPictureX;
constexpr int kEffectPageY = 9 + effects_section::kPictureY;

// Where alike controls in a row or column count as neighbours, whose labels
// set the side a reader looks at for a name.
constexpr int kNeighbourReach = 80;
// How much farther than its own control another may stand from a name and
// still be taken for the one it names.
constexpr double kRival = 8.0;

enum class Side : std::uint8_t { kBelow, kAbove, kLeft, kRight };

// The side of `control` that `label` stands most clearly on.
Side sideOf(const Box& label, const Box& control) {
    const int below = label.y - control.bottom();
    const int above = control.y - label.bottom();
    const int right = label.x - control.right();
    const int left = control.x - label.right();
    const int most = std::max({below, above, right, left});
    if (most == below) return Side::kBelow;
    if (most == above) return Side::kAbove;
    return most == right ? Side::kRight : Side::kLeft;
}

// Within reach of `control` and nearer to it than to any other control of
// its picture, wherever it stands.
bool nearOwnName(const Label& label, const Box& control, const std::vector<Box>& controls) {
    const double own = gap(label.box, control);
    if (own > kReach) return false;
    return std::none_of(controls.begin(), controls.end(),
                        [&](const Box& c) { return !(c == control) && gap(label.box, c) <= own; });
}

// A control's own name (no legend, no module title) nearest to it.
bool nearestTo(const Label& label, const Box& control, const std::vector<Box>& controls) {
    return label.row.empty() && label.kind != panel_labels::LabelKind::kTitle &&
           nearOwnName(label, control, controls);
}

// Whether controls `i` and `j` are the same control of two modules or
// channels: their names differ in numbers only.
bool sameBarNumbers(const Print& p, std::size_t i, std::size_t j) {
    auto stem = [](std::string name) {
        name.erase(std::remove_if(name.begin(), name.end(), [](char ch) { return ch >= '0' && ch <= '9'; }),
                   name.end());
        return name;
    };
    return stem(p.controlWho[i].name) == stem(p.controlWho[j].name);
}

// The sides on which the labels of control `i`'s neighbours stand: the
// nearest alike control (the same widget, the same size, the same name but
// for its numbers) each way along its row and its column.
std::vector<Side> sidesNeighboursUse(const Print& p, std::size_t i) {
    const Box& c = p.controls[i];
    std::vector<Side> sides;
    for (bool alongRow : {true, false}) {
        for (int way : {-1, 1}) {
            std::optional<std::size_t> next;
            int nearest = kNeighbourReach + 1;
            for (std::size_t j = 0; j < p.controls.size(); ++j) {
                const Box& o = p.controls[j];
                if (j == i || o.width != c.width || o.height != c.height ||
                    p.controlWho[j].widget != p.controlWho[i].widget || !sameBarNumbers(p, i, j))
                    continue;
                const int along = alongRow ? o.x - c.x : o.y - c.y;
                const int across = alongRow ? o.y - c.y : o.x - c.x;
                if (across != 0 || along * way <= 0 || std::abs(along) >= nearest) continue;
                nearest = std::abs(along);
                next = j;
            }
            if (!next) continue;
            const Box& n = p.controls[*next];
            for (const Label& l : p.labels) {
                if (nearestTo(l, n, p.controls)) sides.push_back(sideOf(l.box, n));
            }
        }
    }
    return sides;
}

bool usedBy(const std::vector<Side>& sides, Side side) {
    return sides.empty() || std::find(sides.begin(), sides.end(), side) != sides.end();
}

// Whether a reader takes `label` for the name of control `i`: it stands
// nearer to it than to any other control, and not off the side its
// neighbours' names use onto the side another control's neighbours use for
// theirs (a name under one knob and over the next reads as the upper one's
// where names stand under their knobs).
bool namesBeside(const Print& p, const Label& label, std::size_t i) {
    const Box& c = p.controls[i];
    if (!nearestTo(label, c, p.controls)) return false;
    if (usedBy(sidesNeighboursUse(p, i), sideOf(label.box, c))) return true;
    const double own = gap(label.box, c);
    for (std::size_t j = 0; j < p.controls.size(); ++j) {
        const Box& o = p.controls[j];
        if (j == i || gap(label.box, o) > std::min(kReach, own + kRival)) continue;
        const std::vector<Side> theirs = sidesNeighboursUse(p, j);
        if (theirs.empty() || !usedBy(theirs, sideOf(label.box, o))) continue;
        // A control whose own name stands where its neighbours' do claims no other.
        const bool namedAlready = std::any_of(p.labels.begin(), p.labels.end(), [&](const Label& l) {
            return &l != &label && nearestTo(l, o, p.controls) && usedBy(theirs, sideOf(l.box, o));
        });
        if (!namedAlready) return false;
    }
    return true;
}

// Whether a legend names `control` as a member of its row: the members are
// alike, evenly spaced on one line, and the legend stands at an end of the
// row, within reach of the end member and nearer to it than to any control
// outside the row (a name among other controls, or by a row's middle,
// names no row).
bool namesInRow(const Print& p, const Label& legend, const Box& control) {
    std::vector<Box> row = legend.row;
    if (row.size() < 2 || std::find(row.begin(), row.end(), control) == row.end()) return false;
    const bool acrossTheRow =
        std::all_of(row.begin(), row.end(), [&](const Box& m) { return m.y == row[0].y; });
    const bool downTheColumn =
        std::all_of(row.begin(), row.end(), [&](const Box& m) { return m.x == row[0].x; });
    const bool alike = std::all_of(row.begin(), row.end(), [&](const Box& m) {
        return m.width == row[0].width && m.height == row[0].height;
    });
    if (!alike || !(acrossTheRow || downTheColumn)) return false;
    auto at = [&](const Box& m) { return acrossTheRow ? m.x : m.y; };
    std::sort(row.begin(), row.end(), [&](const Box& a, const Box& b) { return at(a) < at(b); });
    const int pitch = at(row[1]) - at(row[0]);
    for (std::size_t k = 1; k < row.size(); ++k) {
        if (std::abs(at(row[k]) - at(row[k - 1]) - pitch) > 1) return false;
    }
    double outside = kReach + 1;
    for (const Box& c : p.controls) {
        if (std::find(row.begin(), row.end(), c) == row.end())
            outside = std::min(outside, gap(legend.box, c));
    }
    return std::any_of(row.begin(), row.end(), [&](const Box& m) {
        const bool end = m == row.front() || m == row.back();
        return end && gap(legend.box, m) <= kReach && gap(legend.box, m) < outside;
    });
}

// Whether any label of `print` names its control `i`, beside it or in a row.
bool named(const Print& print, std::size_t i) {
    return std::any_of(print.labels.begin(), print.labels.end(), [&](const Label& l) {
        return namesBeside(print, l, i) || namesInRow(print, l, print.controls[i]);
    });
}

// A legend of a row of alike controls on one line, within reach of the
// nearest member.
bool nearRowLegend(const Label& legend, const Box& control) {
    const auto& row = legend.row;
    if (row.size() < 2 || std::find(row.begin(), row.end(), control) == row.end()) return false;
    const bool oneLine = std::all_of(row.begin(), row.end(), [&](const Box& m) {
        return m.width == row[0].width && m.height == row[0].height && (m.y == row[0].y || m.x == row[0].x);
    });
    double nearest = kReach + 1;
    for (const Box& m : row) nearest = std::min(nearest, gap(legend.box, m));
    return oneLine && nearest <= kReach;
}

// What one page view shows: how many controls, how many of them named, and
// where the nameless stand on the patch panel.
struct Tally {
    int controls = 0;
    int named = 0;
    std::vector<std::string> nameless;
};

// Counts the controls of `print` whose middle lies in the band [top,
// bottom) of the patch panel once the picture stands at (dx, dy).
void count(Tally& t, const Print& print, int dx, int dy, int top, int bottom) {
    for (const Box& c : print.controls) {
        const int middle = c.y + dy + c.height / 2;
        if (middle < top || middle >= bottom) continue;
        ++t.controls;
        const bool near = std::any_of(print.labels.begin(), print.labels.end(), [&](const Label& l) {
            return nearOwnName(l, c, print.controls) || nearRowLegend(l, c);
        });
        if (near) {
            ++t.named;
        } else {
            t.nameless.push_back(std::to_string(print.bitmap) + "@" + std::to_string(c.x + dx) + "," +
                                 std::to_string(c.y + dy));
        }
    }
}

bool isEffectPage(int bitmap) {
    return std::find(effects_section::kPictureBitmaps.begin(), effects_section::kPictureBitmaps.end(),
                     bitmap) != effects_section::kPictureBitmaps.end();
}

// The band a page button scrolls to in a window of the default height (a
// control counts when a name stands near it, or a legend near its row); in
// it the front panel, both faces of the effect page and, where the band
// shows the racks, every module plate, since a slot may hold any.
TEST(PanelPrint, NearlyEveryControlOnEachPageStandsByItsNameOrItsRowsLegend) {
    const int view = window::kDefaultHeight - window::kToolbarHeight;
    const struct {
        const char* name;
        int scroll;
    } pages[] = {{"Page 1", ZormPanel::kTopScroll},
                 {"Page 2", ZormPanel::kFrontScroll},
                 {"Page 3", ZormPanel::kKeyboardScroll}};
    for (const auto& page : pages) {
        const int top = std::min(page.scroll, window::kPanelHeight - view);
        const int bottom = top + view;
        Tally t;
        for (const Print& p : panel_labels::prints()) {
            if (p.bitmap == kFrontPanel) {
                count(t, p, 0, 0, top, bottom);
            } else if (isEffectPage(p.bitmap)) {
                count(t, p, kEffectPageX, kEffectPageY, top, bottom);
            } else if (p.height == kRackBottom - kRackTop && top < kRackBottom && bottom > kRackTop) {
                count(t, p, p.width > 55 ? kRack2ULeft : kRack1ULeft, kRackTop, top, bottom);
            }
        }
        std::printf("%s: %d of %d controls named (%.1f %%)\n", page.name, t.named, t.controls,
                    t.controls ? 100.0 * t.named / t.controls : 0.0);
        ASSERT_GT(t.controls, 0) << page.name;
        std::string nameless;
        for (const std::string& at : t.nameless) nameless += " " + at;
        EXPECT_GE(t.named * 100, t.controls * kNamedPercent) << page.name << " nameless at" << nameless;
    }
}

// The controls the print does not name yet by the rule above, by picture
// and who they are (a glob): each oscillator's synchro input stands right
// under its sync switch and over its first FM input, a few pixels off its
// outputs, with a driver's jacks or another oscillator's output names at
// its left; the first FM inputs of the second and third oscillator of a
// group share the gap at their left with the outputs' names, a name there
// standing as near to the output beside it.
constexpr struct {
    int bitmap;
    const char* who;
} kNotNamedYet[] = {
    {kFrontPanel, "Osc [1-9] synchro"},
    {kFrontPanel, "Osc [235689] FM 1"},
};

// A jack, a switch or a select shows no popup while the pointer rests on it:
// its print is the only way to know it, on every picture, whatever the page;
// a knob's popup comes only once the pointer rests on it. Every control but
// the sliders and joysticks (named by their rows) is named by a label a
// reader gives it and no other, but those still listed above, each of which
// must still stand unnamed.
TEST(PanelPrint, EveryControlOfEveryPictureHasAName) {
    std::vector<bool> listedStillUnnamed(std::size(kNotNamedYet), false);
    for (const Print& p : panel_labels::prints()) {
        ASSERT_EQ(p.controlWho.size(), p.controls.size()) << p.bitmap;
        std::string title;
        for (const Label& l : p.labels) {
            if (l.kind == panel_labels::LabelKind::kTitle && title.empty()) title = l.text;
        }
        for (std::size_t i = 0; i < p.controls.size(); ++i) {
            const Widget w = p.controlWho[i].widget;
            if (w == Widget::kSlider || w == Widget::kJoystick) continue;
            if (named(p, i)) continue;
            const Box& c = p.controls[i];
            const std::string& who = p.controlWho[i].name;
            bool listed = false;
            for (std::size_t k = 0; k < std::size(kNotNamedYet); ++k) {
                if (kNotNamedYet[k].bitmap != p.bitmap || ::fnmatch(kNotNamedYet[k].who, who.c_str(), 0) != 0)
                    continue;
                listed = true;
                listedStillUnnamed[k] = true;
            }
            EXPECT_TRUE(listed) << p.bitmap << " (" << title << "): \"" << who << "\" at " << c.x << ","
                                << c.y << " has no name";
        }
    }
    for (std::size_t k = 0; k < std::size(kNotNamedYet); ++k) {
        EXPECT_TRUE(listedStillUnnamed[k]) << kNotNamedYet[k].bitmap << " \"" << kNotNamedYet[k].who
                                           << "\" is named now: take it off the list";
    }
}

// A row's legend is printed only where it names its row: at an end of it,
// nearer to the end member than to any other control. Elsewhere, among
// other controls, a reader would take it for a name of what stands there.
// Sliders are named by the words under their columns.
TEST(PanelPrint, EveryLegendStandsWhereItNamesItsRow) {
    for (const Print& p : panel_labels::prints()) {
        for (const Label& l : p.labels) {
            if (l.row.size() < 2) continue;
            const bool sliders = std::all_of(l.row.begin(), l.row.end(), [&](const Box& m) {
                const auto at = std::find(p.controls.begin(), p.controls.end(), m);
                return at != p.controls.end() &&
                       p.controlWho[static_cast<std::size_t>(at - p.controls.begin())].widget ==
                           Widget::kSlider;
            });
            if (sliders) continue;
            EXPECT_TRUE(
                std::any_of(l.row.begin(), l.row.end(), [&](const Box& m) { return namesInRow(p, l, m); }))
                << p.bitmap << " \"" << l.text << "\" at " << l.box.x << "," << l.box.y
                << " names none of its " << l.row.size() << " controls";
        }
    }
}

// The glyphs' own extent inside a label's box.
Box glyphsOf(const Label& l) {
    return {panel_labels::glyphLeft(l), panel_labels::glyphTop(l), pixel_font::textWidth(l.face, l.text),
            l.face.glyphHeight};
}

TEST(PanelPrint, NoTwoPrintedWordsTouchAndNoControlStandsOnPrint) {
    // Words on one line read as one below the width of a letter's gap and a
    // half; lines apart need a clear row between them.
    constexpr int kWordGap = 4;
    constexpr int kLineGap = 2;
    for (const Print& p : panel_labels::prints()) {
        for (std::size_t i = 0; i < p.labels.size(); ++i) {
            const Label& a = p.labels[i];
            const Box ga = glyphsOf(a);
            SCOPED_TRACE(std::to_string(p.bitmap) + " \"" + a.text + "\"");
            // Print keeps a clear pixel off every control's edge.
            for (const Box& c : p.controls) {
                const Box edge{c.x - 1, c.y - 1, c.width + 2, c.height + 2};
                EXPECT_FALSE(edge.intersects(a.box)) << c.x << "," << c.y;
            }
            for (const Box& w : p.widgets) EXPECT_FALSE(w.intersects(a.box)) << w.x << "," << w.y;
            for (std::size_t j = i + 1; j < p.labels.size(); ++j) {
                const Label& b = p.labels[j];
                const Box gb = glyphsOf(b);
                const int across = std::max(ga.x - gb.right(), gb.x - ga.right());
                const int down = std::max(ga.y - gb.bottom(), gb.y - ga.bottom());
                EXPECT_TRUE(across >= kWordGap || down >= kLineGap)
                    << "\"" << b.text << "\" " << across << " across, " << down << " down";
            }
        }
    }
}

// The words an edge right above `row` cuts, to tell them.
std::string cutAt(int row) {
    std::string told;
    for (const panel_labels::PanelWord* w : panel_labels::wordsCutAt(row)) {
        told += " \"" + w->text + "\" (" + std::to_string(w->bitmap) + ", rows " + std::to_string(w->top) +
                ".." + std::to_string(w->bottom - 1) + ")";
    }
    return told;
}

// A page button's view, at every height the window's steps take it to
// (from the default up to the panel's height and down to the floor, and
// back down the other series from there), and the keyboard alone in its
// short window: the toolbar cuts no printed word of any picture a slot or
// the effect page may show. Where the view was raised above the row the
// frame would give, as little as that takes, the window's lower edge cuts
// none either.
TEST(PanelPrint, NoPrintedWordStandsAcrossTheFirstRowOfAPageViewAtAnyHeight) {
    std::vector<std::pair<int, int>> views;
    const std::vector<int> heights = window::heightsTaken();
    ASSERT_EQ(heights.front(), window::kMinHeight);
    ASSERT_EQ(heights.back(), window::kMaxHeight);
    ASSERT_NE(std::find(heights.begin(), heights.end(), window::kMaxHeight - window::kStepHeight),
              heights.end());
    for (int height : heights) {
        for (int scroll : window::kPageScrolls) views.push_back({scroll, height});
    }
    views.push_back({window::kKeyboardScroll, window::kKeyboardOnlyHeight});
    for (const auto& [scroll, height] : views) {
        SCOPED_TRACE("scroll " + std::to_string(scroll) + ", window " + std::to_string(height) + " high");
        const int view = height - window::kToolbarHeight;
        const int frameTop = window::viewTop(scroll, height);
        const int top = window::pageTop(scroll, height);
        EXPECT_LE(top, frameTop);
        EXPECT_GE(top, 0);
        EXPECT_EQ(cutAt(top), "") << "across row " << top;
        if (top == frameTop) continue;
        EXPECT_EQ(frameTop, window::bottomViewTop(height)) << "only a view down to the panel's bottom rises";
        EXPECT_LE(frameTop - top, panel_labels::kMostRaise);
        EXPECT_EQ(cutAt(top + view), "") << "across row " << top + view;
        for (int lower = top + 1; lower < frameTop; ++lower) {
            EXPECT_FALSE(cutAt(lower).empty() && cutAt(lower + view).empty()) << "raised past row " << lower;
        }
    }
}

// The nine oscillators' outputs stand alike in one line each: their names
// are printed alike, so that no oscillator's read smaller than the next's.
TEST(PanelPrint, TheOscillatorsNameTheirTriangleOutputsInOneType) {
    const Print* p = panel_labels::printFor(kFrontPanel);
    ASSERT_NE(p, nullptr);
    std::vector<const Label*> tri;
    for (const Label& l : p->labels) {
        if (l.text == "TRI" && l.row.empty()) tri.push_back(&l);
    }
    // LFO 2's TRI output stands on the front panel as well, in a row of its own.
    ASSERT_GE(tri.size(), 9u);
    int sameLine = 0;
    for (const Label* l : tri) {
        if (l->box.y != tri[0]->box.y) continue;
        ++sameLine;
        EXPECT_EQ(l->face.glyphWidth, tri[0]->face.glyphWidth) << l->box.x;
        EXPECT_EQ(l->box.width, tri[0]->box.width) << l->box.x;
    }
    EXPECT_EQ(sameLine, 9);
}

// The layout keeps print off a knob's disc only: the knob bitmaps must show
// nothing outside it, in any frame.
TEST(PanelPrint, EveryKnobBitmapShowsNothingOutsideItsDisc) {
    for (const shared_styles::KnobRow& k : shared_styles::kKnobRows) {
        SCOPED_TRACE(k.bitmap);
        const BitmapResource* r = findBitmapResource(k.bitmap);
        ASSERT_NE(r, nullptr);
        const juce::Image image = juce::ImageFileFormat::loadFrom(r->png, r->pngSize);
        ASSERT_TRUE(image.isValid());
        const Box disc = panel_labels::knobDisc({0, 0, k.width, k.height});
        int outside = 0, inside = 0;
        for (int y = 0; y < image.getHeight(); ++y) {
            for (int x = 0; x < image.getWidth(); ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                const bool key = c.getRed() == 0 && c.getGreen() == 255 && c.getBlue() == 0;
                if (key) continue;
                const Box pixel{x, y % k.height, 1, 1};
                (disc.contains(pixel) ? inside : outside) += 1;
            }
        }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
    }
}

}  // namespace
}  // namespace ostinar
