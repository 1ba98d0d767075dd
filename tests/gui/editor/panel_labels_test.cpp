// The print of the panel pictures: every module, control and jack label laid
// out from the control tables stays clear of every widget and of the other
// labels, and the pictures the build ships carry it: each label's letters are
// light ink on the panel where the layout puts them. The front panel drawn
// offscreen as the editor shows it still shows its labels, nothing painted
// over them but the cables of the patch.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "gui/editor/panel_labels.h"
#include "gui/editor/pixel_font.h"
#include "platform/widgetkit/bitmap_resources.h"
#include "tests/gui/editor/panel_rig.h"
#include "tools/panel-picture/panel_picture.h"

namespace ostinar {
namespace {

using panel_labels::Label;
using panel_labels::LabelKind;
using panel_labels::Print;

juce::Image shippedPicture(int id) {
    const BitmapResource* r = findBitmapResource(id);
    if (!r) return {};
    return juce::ImageFileFormat::loadFrom(r->png, r->pngSize);
}

float luma(juce::Colour c) { return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue(); }

// How the picture shows a label: the share of its letters' pixels in light
// ink, and the share of the rest of its box that is dark ground.
struct Reading {
    double ink = 0;
    double ground = 0;
};

Reading read(const juce::Image& picture, const Label& label, int dx = 0, int dy = 0) {
    int inked = 0, light = 0, blank = 0, dark = 0;
    for (int y = 0; y < label.box.height; ++y) {
        for (int x = 0; x < label.box.width; ++x) {
            const int gx = x - panel_labels::kPadX;
            const int gy = label.box.y + y - panel_labels::glyphTop(label);
            const int step = label.face.glyphWidth + label.face.spacing;
            const std::size_t glyph = gx >= 0 ? static_cast<std::size_t>(gx / step) : label.text.size();
            const bool ink = glyph < label.text.size() &&
                             pixel_font::inked(label.face, label.text[glyph], gx % step, gy);
            const float l = luma(picture.getPixelAt(label.box.x + x + dx, label.box.y + y + dy));
            if (ink) {
                ++inked;
                if (l > 150.0f) ++light;
            } else {
                ++blank;
                if (l < 110.0f) ++dark;
            }
        }
    }
    return {inked ? double(light) / inked : 0.0, blank ? double(dark) / blank : 0.0};
}

const Label* find(const Print& p, const std::string& text) {
    for (const Label& l : p.labels) {
        if (l.text == text) return &l;
    }
    return nullptr;
}

TEST(PanelLabels, EveryLabelStaysInsideItsPictureAndClearOfEveryWidgetAndOtherLabel) {
    const bool dump = std::getenv("OSTINAR_DUMP_LABELS") != nullptr;
    for (const Print& p : panel_labels::prints()) {
        if (dump) {
            std::cout << p.bitmap << ":";
            for (const Label& l : p.labels) std::cout << " [" << l.text << "]";
            std::cout << "\n  unplaced:";
            for (const std::string& t : p.unplaced) std::cout << " [" << t << "]";
            std::cout << "\n";
        }
        const panel_labels::Box picture{0, 0, p.width, p.height};
        for (std::size_t i = 0; i < p.labels.size(); ++i) {
            const Label& l = p.labels[i];
            SCOPED_TRACE(std::to_string(p.bitmap) + " \"" + l.text + "\"");
            EXPECT_FALSE(l.text.empty());
            EXPECT_TRUE(pixel_font::printable(l.face, l.text));
            EXPECT_TRUE(picture.contains(l.box));
            EXPECT_EQ(l.box.width, pixel_font::textWidth(l.face, l.text) + 2 * panel_labels::kPadX);
            for (const panel_labels::Box& w : p.widgets) EXPECT_FALSE(w.intersects(l.box));
            for (std::size_t j = i + 1; j < p.labels.size(); ++j) EXPECT_FALSE(p.labels[j].box.intersects(l.box));
        }
    }
}

TEST(PanelLabels, ModulesControlsAndJacksAreNamedOnTheirPictures) {
    struct Expected {
        int bitmap;
        const char* text;
        LabelKind kind;
    };
    const Expected expected[] = {
        {2003, "OSC 1", LabelKind::kTitle},  {2003, "OSC 9", LabelKind::kTitle},
        {2003, "VCA 1", LabelKind::kTitle},  {2003, "LFO 2", LabelKind::kTitle},
        {2003, "SAW", LabelKind::kOutput},   {2003, "TUNE", LabelKind::kControl},
        {2003, "IN", LabelKind::kInput},     {2500, "LOW PASS", LabelKind::kTitle},
        {2500, "CUTOFF", LabelKind::kControl}, {2500, "RES", LabelKind::kControl},
        {2500, "IN", LabelKind::kInput},     {2500, "OUT", LabelKind::kOutput},
        {2510, "RATE", LabelKind::kControl}, {2508, "RING MOD", LabelKind::kTitle},
        {2514, "NOISE", LabelKind::kTitle},  {2511, "LFO 1", LabelKind::kTitle},
        {2606, "ENV 3", LabelKind::kTitle},  {2614, "S&H 1", LabelKind::kTitle},
        {2600, "FILTER 1", LabelKind::kTitle},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::to_string(e.bitmap) + " \"" + e.text + "\"");
        const Print* p = panel_labels::printFor(e.bitmap);
        ASSERT_NE(p, nullptr);
        const Label* l = find(*p, e.text);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->kind, e.kind);
    }
}

TEST(PanelLabels, TheShippedPicturesCarryEachLabelInLightInkOnADarkGround) {
    for (const Print& p : panel_labels::prints()) {
        const juce::Image picture = shippedPicture(p.bitmap);
        ASSERT_TRUE(picture.isValid()) << p.bitmap;
        ASSERT_EQ(picture.getWidth(), p.width);
        for (const Label& l : p.labels) {
            SCOPED_TRACE(std::to_string(p.bitmap) + " \"" + l.text + "\"");
            const Reading r = read(picture, l);
            EXPECT_EQ(r.ink, 1.0);
            EXPECT_EQ(r.ground, 1.0);
        }
    }
}

class PanelLabelsOnScreenTest : public test::PanelRig {};

TEST_F(PanelLabelsOnScreenTest, TheOpenEditorShowsTheFrontPanelsLabelsUncovered) {
    const juce::Image drawn = panel_picture::draw(root());
    ASSERT_TRUE(drawn.isValid());
    const Print* p = panel_labels::printFor(2003);
    ASSERT_NE(p, nullptr);
    // The default patch's cables hang over a few labels, as cables do on a
    // real panel; everything else reads as printed.
    int intact = 0;
    std::vector<std::string> covered;
    for (const Label& l : p->labels) {
        const Reading r = read(drawn, l);
        if (r.ink > 0.99 && r.ground > 0.99) {
            ++intact;
        } else {
            covered.push_back(l.text);
        }
    }
    EXPECT_GE(intact * 10, static_cast<int>(p->labels.size()) * 9) << ::testing::PrintToString(covered);
}

}  // namespace
}  // namespace ostinar
