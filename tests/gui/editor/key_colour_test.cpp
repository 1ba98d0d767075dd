// The bitmaps' key colour (pure green) marks what a bitmap leaves out: it
// must never reach the window. The editor is drawn offscreen as its window
// shows it, toolbar included, on every page at the usual height and at the
// tallest, with the chorus and the phaser page, with every module of both
// racks in a slot, and with the toolbar's controls in their other states
// (effects off, physics off, learning, the lamp lit, the tension slider at
// both ends), with a knob's value popup and with the learn window; every
// pixel is read.
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "controlmap/control_map_state.h"
#include "gui/editor/control_ids.h"
#include "gui/editor/midi_learn_window.h"
#include "gui/editor/window_height.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/bitmap_cache.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/color.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/movie_bitmap.h"
#include "platform/widgetkit/slider.h"
#include "plugin/params/parameter_names.h"
#include "gui/editor/zorm_bar.h"
#include "tests/gui/editor/panel_rig.h"
#include "tests/gui/editor/rack_arrangements.h"

namespace ostinar::test {
namespace {

// The page buttons' view modes: the top, the front panel, the keyboard
// panel, the keyboard alone.
constexpr int kViewModes[] = {2, 1, 3, 4};

class KeyColourTest : public PanelRig {
protected:
    // Lets the view mode take effect and the window be drawn.
    void settle() {
        for (int k = 0; k < 4; ++k) idle();
    }

    // The window's pixels of the key colour, described for a failure: how
    // many, and where the first few lie with the widget under them.
    std::string keyPixels() {
        const juce::Image& shown = editor().getFrame()->getBackBuffer();
        const int scroll = editor().getAFrame()->getScrollOffset();
        int found = 0;
        std::string where;
        for (int y = 0; y < shown.getHeight(); ++y) {
            for (int x = 0; x < shown.getWidth(); ++x) {
                const juce::Colour c = shown.getPixelAt(x, y);
                if (c.getRed() != kKeyGreenCColor.red || c.getGreen() != kKeyGreenCColor.green ||
                    c.getBlue() != kKeyGreenCColor.blue)
                    continue;
                if (++found > 8) continue;
                where += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
                if (y < window::kToolbarHeight) {
                    where += " in the toolbar";
                } else if (AComponent* w = at(x, y - window::kToolbarHeight + scroll)) {
                    where += " on a widget at (" + std::to_string(w->absoluteX(false)) + ", " +
                             std::to_string(w->absoluteY(false)) + ")";
                }
            }
        }
        return found == 0 ? std::string() : std::to_string(found) + " key-colour pixels:" + where;
    }

    void expectNoKeyColourOnEveryPage(const std::string& scene) {
        for (const int mode : kViewModes) {
            root().setViewMode(mode, false);
            settle();
            EXPECT_EQ(keyPixels(), "") << scene << ", view mode " << mode;
        }
        root().setViewMode(1, false);
    }
};

TEST_F(KeyColourTest, NoPageShowsTheKeyColourAtTheUsualOrTheTallestHeight) {
    expectNoKeyColourOnEveryPage("the usual height");
    CFrame& window = *editor().getFrame();
    while (window.getHeight() < window::kMaxHeight) {
        const CCoord before = window.getHeight();
        root().increaseHeight();
        settle();
        ASSERT_GT(window.getHeight(), before);
    }
    expectNoKeyColourOnEveryPage("the tallest window");
}

TEST_F(KeyColourTest, NeitherTheChorusNorThePhaserPageShowsTheKeyColour) {
    root().setViewMode(2, false);
    for (const float phaser : {1.0f, 0.0f}) {
        plugin->setParameter(param::CHORUS_PHASER_SELECT, phaser);
        settle();
        EXPECT_EQ(keyPixels(), "") << "effect select " << phaser;
    }
}

TEST_F(KeyColourTest, NoModuleOfEitherRackShowsTheKeyColour) {
    for (int a = 0; a < moduleArrangements(root()); ++a) {
        arrangeModules(root(), interface(), a);
        expectNoKeyColourOnEveryPage("module arrangement " + std::to_string(a));
    }
}

TEST_F(KeyColourTest, NoToolbarControlShowsTheKeyColourInItsOtherState) {
    CFrame& window = *editor().getFrame();
    auto click = [&](int x, int y) {
        CPoint p(x, y);
        window.onMouseDown(p, kLButton);
        window.onMouseUp(p, 0);
    };
    for (const int effect : {control::kFilterBankButton, control::kDelayButton, control::kChorusButton})
        interface().setParameter(effect, 1.0f);  // the effect off: its button dark
    click(689, 12);                              // the cable physics off
    click(844, 12);                              // learning
    plugin->midiActivity.store(1);
    settle();
    ASSERT_TRUE(interface().controlMap().learnMode());
    ASSERT_EQ(editor().getToolbar()->getMidiLamp()->getValue(), 1.0f);
    EXPECT_EQ(keyPixels(), "") << "the toolbar's other states";
    // The tension slider's handle at either end of its travel.
    struct End {
        int x;
        float value;
    };
    for (const End end : {End{676, 1.0f}, End{634, 0.0f}}) {
        const int x = end.x;
        CPoint p(x, 18);
        window.onMouseDown(p, kLButton);
        window.onMouseUp(p, 0);
        settle();
        ASSERT_EQ(interface().getParameter(control::kCableTension) > 0.5f, end.value > 0.5f);
        EXPECT_EQ(keyPixels(), "") << "the tension handle moved to " << x;
    }
}

// The tension slider draws its handle opaque: the toolbar asks for that
// mode, and the window shows the handle's picture pixel for pixel, the
// track nowhere through it, at both ends of its travel and between.
TEST_F(KeyColourTest, TheTensionHandleIsDrawnOpaqueAsItsPicture) {
    CHorizontalSlider* slider = editor().getToolbar()->getTensionSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->getDrawTransparentHandle()) << "the handle is drawn without its key colour";
    CBitmap* handle = getBitmap(9130);
    ASSERT_TRUE(handle && handle->isLoaded());
    for (const float value : {0.0f, 0.5f, 1.0f}) {
        interface().setParameter(control::kCableTension, value);
        editor().getToolbar()->updateTensionDisplay();
        settle();
        const CRect place = slider->handleRect();
        ASSERT_EQ(place.width(), handle->getWidth());
        ASSERT_EQ(place.height(), handle->getHeight());
        const juce::Image& shown = editor().getFrame()->getBackBuffer();
        int differing = 0;
        for (int y = 0; y < place.height(); ++y)
            for (int x = 0; x < place.width(); ++x)
                if (shown.getPixelAt(place.left + x, place.top + y).getARGB() !=
                    handle->image().getPixelAt(x, y).withAlpha(1.0f).getARGB())
                    ++differing;
        EXPECT_EQ(differing, 0) << "pixels of the handle at tension " << value << " differ from its picture";
    }
}

TEST_F(KeyColourTest, NeitherAKnobsValuePopupNorTheLearnWindowShowsTheKeyColour) {
    CFrame& window = *editor().getFrame();
    // The VCA section's first knob, in the band the first page shows.
    AComponent* knob = nullptr;
    for (int dy = 0; dy < 40 && !knob; dy += 4) knob = at(884, 626 + dy);
    ASSERT_NE(knob, nullptr);
    CPoint onKnob(knob->absoluteX(false) + knob->getWidth() / 2,
                  knob->absoluteY(false) + knob->getHeight() / 2 - editor().getAFrame()->getScrollOffset() +
                      window::kToolbarHeight);
    window.onMouseDown(onKnob, kLButton);
    settle();
    ASSERT_NE(root().getPopup(), nullptr) << "a pressed knob shows its value";
    EXPECT_EQ(keyPixels(), "") << "a knob's value popup";
    window.onMouseUp(onKnob, 0);
    settle();

    CPoint onLearn(844, 12);
    window.onMouseDown(onLearn, kLButton);
    window.onMouseUp(onLearn, 0);
    window.onMouseDown(onKnob, kLButton);
    window.onMouseUp(onKnob, 0);
    settle();
    ASSERT_NE(interface().getLearnWindow(), nullptr);
    EXPECT_EQ(keyPixels(), "") << "the learn window";
}

}  // namespace
}  // namespace ostinar::test
