// Knobs drawn through the frame from the library's film strips: the frame
// for the value over the panel's background, the learn outlines, and the
// value popup above everything. Snapshots go to snapshots/ in the build folder.
#include <gtest/gtest.h>

#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_window.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/frame.h"
#include "tests/gui/toolkit/toolkit_fixture.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::pixelAt;

// Builds the whole chain from frame to root panel to knob and reads the result from the frame's
// back buffer, so dirty marking, background and popup all take part. Each test changes the
// instrument or the gui state, calls paint for one pass, and compares pixels with the strip or
// with fixed colours. The bitmap cache is held from before the strip is fetched until after the
// frame is gone.
constexpr CColor kPanelGrey{70, 72, 75, 255};
constexpr int kStripId = 6004;  // 44 x 45, 64 frames
constexpr int kId = 30;
constexpr CPoint kKnobAt{50, 60};

struct KnobRender : ::testing::Test {
    void SetUp() override {
        retainBitmapCache();
        strip = getBitmap(kStripId);
        style = std::make_unique<KnobStyle>(strip, 44, 45, 64, true);
        instrument.setGui(&gui);
        // Linked both ways before any view is made, as the views are handed both objects.
        gui.setInstrument(&instrument);
        instrument.names[kId] = "Cutoff";
        cframe = new CFrame(CRect(0, 0, 400, 300), nullptr, nullptr);
        frame = new AFrame(CRect(0, 0, 400, 300), nullptr, 0, CPoint(), cframe, &instrument, &gui);
        auto panel =
            std::make_unique<test::ColourPanel>(&instrument, &gui, CRect(0, 0, 400, 300), kPanelGrey);
        // Kept as a plain pointer because ownership moves into the frame on the next line; the
        // knob is added through it afterwards.
        root = panel.get();
        frame->setRootPanel(std::move(panel));
        cframe->addView(frame);
        knob = root->add(std::make_unique<AKnob>(style.get(), &instrument, kId, -1, true));
        knob->setPosition(kKnobAt.x, kKnobAt.y);
    }
    void TearDown() override {
        // Comes before the cache is released, and before the fixture's members are destroyed,
        // because the knob uses the strip, the style, the instrument and the gui.
        cframe->forget();
        releaseBitmapCache();
    }
    // Returns a reference to the frame's own buffer, not a copy, so finish checking one result
    // before painting again.
    const juce::Image& paint() {
        frame->tick(-1, -1);
        cframe->idle();
        return cframe->getBackBuffer();
    }
    // Pixels of the knob's rectangle that differ from strip frame `index`
    // drawn over the panel (green being transparent).
    int mismatches(const juce::Image& shown, int index) {
        int n = 0;
        for (int y = 0; y < 45; ++y) {
            for (int x = 0; x < 44; ++x) {
                // Frames are stacked downwards, 45 rows each: frame 32 begins at row 1440.
                CColor expected = pixelAt(strip->image(), x, index * 45 + y);
                if (expected == kKeyGreenCColor) expected = kPanelGrey;
                n += pixelAt(shown, kKnobAt.x + x, kKnobAt.y + y) == expected ? 0 : 1;
            }
        }
        return n;
    }

    GuiInterface gui;
    test::FakeInstrument instrument;
    CBitmap* strip = nullptr;
    std::unique_ptr<KnobStyle> style;
    CFrame* cframe = nullptr;
    AFrame* frame = nullptr;
    test::ColourPanel* root = nullptr;
    AKnob* knob = nullptr;
};

TEST_F(KnobRender, ShowsTheStripFrameOfItsValueOverThePanel) {
    ASSERT_EQ(strip->getHeight(), 45 * 64);
    // The value is scaled by 64 and truncated, so 0.5 gives 32; 1.0 would give 64 and is held at
    // the last frame, 63.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.5f, 32}, {1.0f, 63}};
    for (auto [value, index] : cases) {
        instrument.values[kId] = value;
        gui.parameterChanged(kId, value);
        const juce::Image& shown = paint();
        EXPECT_EQ(mismatches(shown, index), 0) << value;
        // Compares with a frame from the far end of the strip, so a comparison that matches
        // anything would fail here.
        EXPECT_GT(mismatches(shown, index == 0 ? 63 : 0), 0) << "frames differ";
        EXPECT_EQ(pixelAt(shown, kKnobAt.x - 1, kKnobAt.y - 1), kPanelGrey);
    }
    test::saveSnapshot(cframe->getBackBuffer(), "knob_at_full");
}

TEST_F(KnobRender, LearnOutlineColoursTheKnobsBorder) {
    const std::pair<float, CColor> cases[] = {{0.0f, {255, 0, 0, 255}},
                                              {1.0f, {255, 255, 0, 255}},
                                              {2.0f, {0, 255, 0, 255}},
                                              {3.0f, {0, 0, 255, 255}}};
    for (auto [state, colour] : cases) {
        gui.learnStateChanged(kId, state);
        const juce::Image& shown = paint();
        EXPECT_EQ(pixelAt(shown, kKnobAt.x, kKnobAt.y), colour) << state;
        // (43, 44) is the last pixel of the 44 x 45 rectangle: the outline lies inside the knob's
        // bounds.
        EXPECT_EQ(pixelAt(shown, kKnobAt.x + 43, kKnobAt.y + 44), colour) << state;
    }
    gui.learnStateChanged(kId, -1.0f);
    const juce::Image& shown = paint();
    // No value was set in this test, so frame 0 is expected, and the full comparison covers the
    // border too.
    EXPECT_EQ(mismatches(shown, 0), 0) << "no outline left";
}

TEST_F(KnobRender, PressShowsTheValuePopupAboveAndReleaseRepaintsBeneathIt) {
    instrument.values[kId] = 0.5f;
    gui.parameterChanged(kId, 0.5f);
    CPoint at(kKnobAt.x + 20, kKnobAt.y + 20);
    frame->onMouseDown(at, kLButton);
    const juce::Image& shown = paint();
    test::saveSnapshot(shown, "knob_value_popup");
    // The popup's corner meets the knob's bottom right corner, at (94, 105), and the box is 192 x
    // 30.
    const CRect box(kKnobAt.x + 44, kKnobAt.y + 45, kKnobAt.x + 44 + 192, kKnobAt.y + 45 + 30);
    EXPECT_EQ(pixelAt(shown, box.left, box.top), kBlackCColor);
    EXPECT_EQ(pixelAt(shown, box.right - 2, box.bottom - 3), (CColor{224, 208, 160, 255}));
    // Searches just the upper rows of the box, so text on a lower line cannot satisfy the check.
    const CRect firstLine = test::inkBounds(
        shown, CRect(box.left + 1, box.top + 2, box.right - 2, box.top + 15), CColor{224, 208, 160, 255});
    EXPECT_FALSE(firstLine.isEmpty()) << "the long name is written";
    frame->onMouseUp(at, 0);
    const juce::Image& after = paint();
    // The pixel that showed the popup's fill is panel again.
    EXPECT_EQ(pixelAt(after, box.right - 2, box.bottom - 3), kPanelGrey);
}

}  // namespace
}  // namespace ostinar
