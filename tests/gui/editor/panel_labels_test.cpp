// The print of the panel pictures: every module, control and jack label laid
// out from the control tables stays clear of every widget and of the other
// labels, and the pictures the build ships carry it: each label's letters are
// light ink on the panel where the layout puts them. The front panel drawn
// offscreen as the editor shows it still shows its labels, nothing painted
// over them but the cables of the patch. A sample of labels is read back by
// OCR (tesseract, which tools/deps.sh installs) from the shipped pictures.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include "gui/editor/keyboard_panel_table.h"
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

// Where the keyboard panel stands on the front panel's picture.
constexpr int kKeyboardTop = 1013;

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
            const int gx = label.box.x + x - panel_labels::glyphLeft(label);
            const int gy = label.box.y + y - panel_labels::glyphTop(label);
            const int step = label.face.glyphWidth + label.face.spacing;
            const std::size_t glyph = gx >= 0 ? static_cast<std::size_t>(gx / step) : label.text.size();
            const bool ink =
                glyph < label.text.size() && pixel_font::inked(label.face, label.text[glyph], gx % step, gy);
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

// The first label of that text on the picture, null when there is none.
const Label* labelOn(int bitmap, const std::string& text) {
    const Print* p = panel_labels::printFor(bitmap);
    if (!p) return nullptr;
    for (const Label& l : p->labels) {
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
            std::cout << "\n  boxes:";
            for (const Label& l : p.labels)
                std::cout << " L" << l.box.x << "," << l.box.y << "," << l.box.width << "," << l.box.height;
            for (const panel_labels::Box& c : p.controls)
                std::cout << " C" << c.x << "," << c.y << "," << c.width << "," << c.height;
            std::cout << "\n";
        }
        const panel_labels::Box picture{0, 0, p.width, p.height};
        for (std::size_t i = 0; i < p.labels.size(); ++i) {
            const Label& l = p.labels[i];
            SCOPED_TRACE(std::to_string(p.bitmap) + " \"" + l.text + "\"");
            EXPECT_FALSE(l.text.empty());
            EXPECT_TRUE(pixel_font::printable(l.face, l.text));
            EXPECT_TRUE(picture.contains(l.box));
            EXPECT_GE(l.box.width, pixel_font::textWidth(l.face, l.text));
            for (const panel_labels::Box& w : p.widgets) EXPECT_FALSE(w.intersects(l.box));
            for (std::size_t j = i + 1; j < p.labels.size(); ++j)
                EXPECT_FALSE(p.labels[j].box.intersects(l.box));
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
        {2003, "OSC 1", LabelKind::kTitle},
        {2003, "OSC 9", LabelKind::kTitle},
        {2003, "VCA 1", LabelKind::kTitle},
        {2003, "LFO 2", LabelKind::kTitle},
        {2003, "SAW", LabelKind::kOutput},
        {2003, "TUNE", LabelKind::kControl},
        {2003, "IN", LabelKind::kInput},
        {2500, "LOW PASS", LabelKind::kTitle},
        {2500, "CUTOFF", LabelKind::kControl},
        {2500, "RES", LabelKind::kControl},
        {2500, "IN", LabelKind::kInput},
        {2500, "OUT", LabelKind::kOutput},
        {2510, "RATE", LabelKind::kControl},
        {2508, "RING MOD", LabelKind::kTitle},
        {2514, "NOISE", LabelKind::kTitle},
        {2511, "LFO 1", LabelKind::kTitle},
        {2606, "ENV 3", LabelKind::kTitle},
        {2614, "S&H 1", LabelKind::kTitle},
        {2600, "FILTER 1", LabelKind::kTitle},
        {9100, "MIDI", LabelKind::kControl},
        {9100, "TENSION", LabelKind::kControl},
        {2512, "ATTACK", LabelKind::kControl},
        {2512, "AUX 1", LabelKind::kInput},
        {2004, "CHORUS", LabelKind::kTitle},
        {2005, "PHASER", LabelKind::kTitle},
        {2003, "ROW 1", LabelKind::kControl},
        {2003, "LINK", LabelKind::kControl},
        {2003, "SYNC", LabelKind::kControl},
        // The slot menu's name for the plate, as its title.
        {2506, "BODE SHIFTER", LabelKind::kTitle},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::to_string(e.bitmap) + " \"" + e.text + "\"");
        const Label* l = labelOn(e.bitmap, e.text);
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

// The label's box and a margin of ground, upscaled, dark ink on white as OCR
// reads best, written as PNG; then tesseract's reading of the single line in
// letters, digits and the ampersand, spaces left out.
std::string ocr(const juce::Image& picture, const Label& label, const std::filesystem::path& folder) {
    constexpr int kScale = 8;
    constexpr int kMargin = 3;
    const int w = (label.box.width + 2 * kMargin) * kScale;
    const int h = (label.box.height + 2 * kMargin) * kScale;
    juce::Image big(juce::Image::RGB, w, h, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int px = label.box.x - kMargin + x / kScale;
            const int py = label.box.y - kMargin + y / kScale;
            const bool inBox =
                px >= label.box.x && px < label.box.right() && py >= label.box.y && py < label.box.bottom();
            const bool ink = inBox && luma(picture.getPixelAt(px, py)) > 150.0f;
            big.setPixelAt(x, y, ink ? juce::Colours::black : juce::Colours::white);
        }
    }
    // A little blur, as print seen through a lens, keeps OCR from reading
    // the pixel steps of the type as strokes of their own.
    juce::ImageConvolutionKernel blur(kScale + 1);
    blur.createGaussianBlur(kScale / 2.0f);
    blur.applyToImage(big, big, big.getBounds());
    const std::filesystem::path file = folder / "label.png";
    {
        std::filesystem::remove(file);
        juce::FileOutputStream out(juce::File(file.string()));
        if (!juce::PNGImageFormat().writeImageToStream(big, out)) return {};
    }
    const std::string command =
        "tesseract '" + file.string() +
        "' stdout --psm 7 -l eng "
        "-c 'tessedit_char_whitelist=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789&' 2>/dev/null";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) text += buffer.data();
        pclose(pipe);
    }
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return text;
}

TEST(PanelLabels, OcrReadsASampleOfTheShippedLabelsAsTheTablesWriteThem) {
    if (std::system("command -v tesseract >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "tesseract is not installed";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ostinar-label-ocr-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A sample OCR reads reliably: it takes the type's Q for an O, W for a U
    // and a V at a header's top edge for a Y.
    struct Sample {
        int bitmap;
        const char* text;
    };
    const Sample samples[] = {
        {2003, "OSC 1"},    {2003, "DRIVER 2"}, {2003, "VCA 1"},   {2003, "CUTOFF"},   {2003, "TUNE"},
        {2003, "SIN"},      {2508, "RING MOD"}, {2514, "NOISE"},   {2500, "LOW PASS"}, {2511, "LFO 1"},
        {2610, "FOLLOW 1"}, {2512, "ATTACK"},   {2512, "RELEASE"}, {2005, "PHASER"},   {2003, "LINK"},
        {2003, "PIVOT"},    {2513, "TIME"},     {2507, "VOWEL"},   {2512, "OUT"},      {2508, "DEPTH"},
        {2506, "OUT B"},    {2003, "SEQ"},      {2003, "SLOPE"},   {2003, "DETUNE"},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(std::to_string(sample.bitmap) + " \"" + sample.text + "\"");
        const Label* l = labelOn(sample.bitmap, sample.text);
        ASSERT_NE(l, nullptr);
        std::string expected = sample.text;
        std::erase(expected, ' ');
        EXPECT_EQ(ocr(shippedPicture(sample.bitmap), *l, folder), expected);
    }
    std::filesystem::remove_all(folder);
}

// The sliders that bring no background of their own run in a slot printed
// on the picture behind them, dark down its middle.
TEST(PanelLabels, EverySliderWithoutABackgroundRunsInASlotOnThePicture) {
    const Print* p = panel_labels::printFor(2003);
    ASSERT_NE(p, nullptr);
    const juce::Image picture = shippedPicture(2003);
    ASSERT_TRUE(picture.isValid());
    int sliders = 0;
    for (const ControlRow& row : keyboard_panel::controls()) {
        if (row.widget != Widget::kSlider) continue;
        ++sliders;
        const panel_labels::Box frame{row.x, row.y + kKeyboardTop, row.width, row.height};
        SCOPED_TRACE(std::to_string(frame.x) + "," + std::to_string(frame.y));
        const auto track = std::find_if(p->tracks.begin(), p->tracks.end(),
                                        [&](const panel_labels::Box& t) { return frame.contains(t); });
        ASSERT_NE(track, p->tracks.end());
        EXPECT_GE(track->height, frame.height / 2);
        const int x = track->x + track->width / 2;
        for (int y = track->y; y < track->bottom(); ++y)
            EXPECT_LT(luma(picture.getPixelAt(x, y)), 20.0f) << y;
        // Beside the slot the panel shows as before.
        EXPECT_GT(luma(picture.getPixelAt(frame.x + 1, frame.y + frame.height / 2)), 30.0f);
    }
    EXPECT_GT(sliders, 0);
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
