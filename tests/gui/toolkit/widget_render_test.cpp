// One test panel holding every kind of widget, painted through the frame
// into an offscreen and checked against the strip frames each value must
// show. The snapshot goes to snapshots/widget_panel.png in the build folder.
#include <gtest/gtest.h>

#include "gui/toolkit/a_button.h"
#include "gui/toolkit/a_choice.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_joystick.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/a_select.h"
#include "gui/toolkit/a_slider.h"
#include "gui/toolkit/a_switch.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/choice_style.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/events.h"
#include "platform/widgetkit/frame.h"
#include "tests/gui/toolkit/toolkit_fixture.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::pixelAt;

// Builds a complete frame with one panel of widgets, paints it offscreen and compares the pixels
// with the strip rows that belong to each value checked. A test changes widgets or parameters,
// calls paint() to run the repaint pass, and then counts mismatches at the widget's place in the
// picture. The panel's flat grey stands in wherever a strip holds the key colour. The last test
// paints nothing and checks what closing the frame releases.
constexpr CColor kGrey{70, 72, 75, 255};
// Texts are found by counting pixels of exactly this colour, so it must differ from the panel and
// from the fields behind the text.
constexpr CColor kText{250, 250, 250, 255};
constexpr int kWidth = 1016;
constexpr int kHeight = 400;
// Numbered from 1 in order, so the joystick has ids 5 and 6; the last test expects the text "end
// 6", and inserting an id before them changes it.
enum Id : int { kSwitchId = 1, kKickId, kSelectId, kSliderId, kJoyX, kJoyY, kChoiceId };

struct WidgetPanel : ::testing::Test {
    void SetUp() override {
        retainBitmapCache();
        instrument.setGui(&gui);
        gui.setInstrument(&instrument);
        cframe = new CFrame(CRect(0, 0, kWidth, kHeight), nullptr, nullptr);
        frame = new AFrame(CRect(0, 0, kWidth, kHeight), nullptr, 0, CPoint(), cframe, &instrument, &gui);
        auto panel =
            std::make_unique<test::ColourPanel>(&instrument, &gui, CRect(0, 0, kWidth, kHeight), kGrey);
        // Taken before the move below, which hands the panel to the frame. From then on this
        // pointer only borrows it.
        root = panel.get();
        frame->setRootPanel(std::move(panel));
        cframe->addView(frame);
        choiceStyle.addItem("Sine", 0);
        choiceStyle.addItem("Square", 1);

        // Stored before the widgets are created, so they start out with these values and need no
        // notification.
        instrument.values[kSwitchId] = 0.5f;
        instrument.values[kSliderId] = 0.5f;
        instrument.values[kJoyX] = 1.0f;
        instrument.values[kJoyY] = 0.0f;
        instrument.values[kChoiceId] = 1.0f;
        sw = at<ASwitch>(10, 10, &switchStyle, &instrument, kSwitchId, true);
        kick = at<AKickButton>(80, 10, &kickStyle, &instrument, kKickId);
        lamp = at<ALamp>(130, 10, &lampStyle);
        select = at<ASelect>(170, 10, &selectStyle, &instrument, kSelectId, labels, 2);
        slider = at<ASlider>(260, 10, &sliderStyle, &instrument, kSliderId, true);
        joystick = at<AJoystick>(320, 10, &joystickStyle, &instrument, kJoyX, kJoyY, true);
        display = at<ADisplay>(430, 10, &displayStyle, "Display", false);
        choice = at<AChoice>(560, 10, &choiceStyle, &instrument, kChoiceId);
        // The choice's constructor arguments carry no size, so its bounds are given here; the
        // cadre and the keyboard below need the same.
        choice->setBounds(560, 10, 80, 16);
        button = at<AButton>(660, 10, &buttonStyle, &instrument);
        cadre = at<AHighlightCadre>(700, 10);
        cadre->setBounds(700, 10, 40, 20);
        keyboard = at<AKeyboard>(10, 200, &instrument);
        keyboard->setBounds(10, 200, 776, 122);
    }
    // The frame is released before the bitmap cache, so the strips outlast the widgets that draw
    // from them.
    void TearDown() override {
        cframe->forget();
        releaseBitmapCache();
    }
    // The root panel owns the new widget; the pointer returned is valid for as long as the panel
    // is.
    template <typename W, typename... Args>
    W* at(int x, int y, Args&&... args) {
        W* w = root->add(std::make_unique<W>(std::forward<Args>(args)...));
        w->setPosition(x, y);
        return w;
    }
    // Repainting is deferred: tick() runs first, then the window's idle pass, and the back buffer
    // is read after both. The image comes back by reference, so compare it before calling paint()
    // again.
    const juce::Image& paint() {
        frame->tick(-1, -1);
        cframe->idle();
        return cframe->getBackBuffer();
    }
    // Pixels at `corner` that differ from rows sourceY.. of `image` over the
    // panel (the key colour showing the panel).
    static int mismatches(const juce::Image& shown, CPoint corner, CBitmap* image, int sourceY, int w, int h,
                          bool keyed = true) {
        int n = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                CColor expected = pixelAt(image->image(), x, sourceY + y);
                // Key-coloured pixels in the strip are not drawn, so the panel's grey is expected
                // there. Passing keyed as false compares the strip's pixels as they are.
                if (keyed && expected == kKeyGreenCColor) expected = kGrey;
                n += pixelAt(shown, corner.x + x, corner.y + y) == expected ? 0 : 1;
            }
        }
        return n;
    }
    // Positions in the panel are also positions in the picture, because the panel starts at (0, 0)
    // of the frame.
    static CPoint cornerOf(const AComponent& w) { return {w.getX(), w.getY()}; }

    GuiInterface gui;
    test::FakeInstrument instrument;
    CFrame* cframe = nullptr;
    AFrame* frame = nullptr;
    test::ColourPanel* root = nullptr;
    const char* labels[2] = {"Off", "On"};
    SwitchStyle switchStyle{getBitmap(4003), 54, 27, 3, true};
    SwitchStyle kickStyle{getBitmap(4005), 30, 15, 2, true};
    SwitchStyle lampStyle{getBitmap(5000), 18, 17, 2, true};
    SelectStyle selectStyle{getBitmap(4023), 65, 11, 10, kText};
    // The handle starts 2 pixels in and travels 42, so value 0.5 puts it at (2, 21) inside the
    // widget.
    SliderStyle sliderStyle{nullptr, getBitmap(3001), 30, 60, 26, 15, 2, 0, 42, 0};
    JoystickStyle joystickStyle{nullptr, getBitmap(8001), getBitmap(8002), 100, 100, 20, 20, 22, 19, 60, 60,
                                9};
    ADisplayStyle displayStyle{nullptr, 100, 16, 11, kText, kLeftText, kNormalFace};
    ChoiceStyle choiceStyle{nullptr, 11, kNormalFace, kText, kBlackCColor};
    ButtonStyle buttonStyle{getBitmap(9101), 30, 22};
    ASwitch* sw = nullptr;
    AKickButton* kick = nullptr;
    ALamp* lamp = nullptr;
    ASelect* select = nullptr;
    ASlider* slider = nullptr;
    AJoystick* joystick = nullptr;
    ADisplay* display = nullptr;
    AChoice* choice = nullptr;
    AButton* button = nullptr;
    AHighlightCadre* cadre = nullptr;
    AKeyboard* keyboard = nullptr;
};

TEST_F(WidgetPanel, EveryWidgetShowsTheFrameOfItsValue) {
    // No release follows, because the button must still be held when the panel is painted.
    kick->mouseDown(1, 1, kLButton);
    lamp->setLit(1);
    instrument.values[kSelectId] = 1.0f;
    button->setState(1);
    cadre->mouseMoved(1, 1);
    keyboard->setKeyDown(0, true);
    keyboard->setKeyDown(2, true);
    const juce::Image& shown = paint();
    // Saved ahead of the checks, so the picture is there to look at when one of them fails.
    test::saveSnapshot(shown, "widget_panel");

    // 0.5 * 3 truncates to frame 1, which starts at row 1 * 27 of the strip.
    EXPECT_EQ(mismatches(shown, cornerOf(*sw), switchStyle.strip, 27, 54, 27), 0) << "switch at 0.5: frame 1";
    // A pressed kick button shows frame 0 and a released one frame 1, the opposite of the lamp
    // below, where lit is frame 1.
    EXPECT_EQ(mismatches(shown, cornerOf(*kick), kickStyle.strip, 0, 30, 15), 0) << "kick pressed: frame 0";
    EXPECT_EQ(mismatches(shown, cornerOf(*lamp), lampStyle.strip, 17, 18, 17), 0) << "lamp lit: frame 1";
    EXPECT_EQ(mismatches(shown, CPoint(260 + 2, 10 + 21), sliderStyle.handle, 0, 26, 15), 0)
        << "handle at 21";
    // Joystick at (1, 0): handle centre at (20 + 60, 20 + 60), frame 80.
    EXPECT_EQ(mismatches(shown, CPoint(320 + 80 - 11, 10 + 80 - 9), joystickStyle.handle, 80 * 19, 22, 19), 0)
        << "joystick frame 80";
    EXPECT_EQ(mismatches(shown, CPoint(660, 10), buttonStyle.strip, 22, 30, 22), 0) << "button state 1";
    // The D is the second white key, 21 pixels in, and the lowest 48 of the keyboard's 122 rows
    // are compared, from row 74 on. Its picture starts at row 96, two heights of 48 down.
    EXPECT_EQ(mismatches(shown, CPoint(10 + 21, 200 + 74), getBitmap(7003), 96, 21, 48, false), 0)
        << "D down beside a pressed C";
    EXPECT_EQ(pixelAt(shown, 700, 10), kWhiteCColor) << "cadre framed";

    // Texts: the select's label over its field, the display's and the choice's.
    const CRect selectArea(170, 10, 170 + 65, 10 + 11);
    // Counting is enough for text: the shape of the glyphs depends on the font, so no exact
    // picture is compared.
    EXPECT_GT(test::countPixels(shown, selectArea, kText), 0);
    EXPECT_GT(test::countPixels(shown, CRect(430, 10, 530, 26), kText), 0);
    EXPECT_GT(test::countPixels(shown, CRect(560, 10, 640, 26), kText), 0);
}

TEST_F(WidgetPanel, ChangesRepaintOnlyTheirWidgetsAtTheNextPass) {
    // The first pass paints the whole panel, so the count taken after it measures the switch's
    // change alone.
    paint();
    const int paintsBefore = root->backgroundPaints;
    // Goes through the notification, which is what makes the switch repaint; 0.9 * 3 = 2.7 gives
    // frame 2, from row 54.
    instrument.setParameter(kSwitchId, 0.9f);
    const juce::Image& shown = paint();
    EXPECT_EQ(mismatches(shown, cornerOf(*sw), switchStyle.strip, 54, 54, 27), 0) << "frame 2";
    EXPECT_LE(root->backgroundPaints - paintsBefore, 2) << "the switch's background and veil at most";

    kick->mouseDown(1, 1, kLButton);
    // Released before any pass, so the picture must show the final state, and the slider's change
    // below is painted together with it.
    kick->mouseUp(1, 1, 0);
    instrument.setParameter(kSliderId, 1.0f);
    const juce::Image& later = paint();
    EXPECT_EQ(mismatches(later, cornerOf(*kick), kickStyle.strip, 15, 30, 15), 0) << "released: frame 1";
    EXPECT_EQ(mismatches(later, CPoint(262, 10), sliderStyle.handle, 0, 26, 15), 0) << "handle at the top";
}

TEST_F(WidgetPanel, ClosingTheEditorWithAKeyAndAKickButtonHeldReleasesBoth) {
    struct Notes : test::FakeInstrument {};
    kick->mouseDown(1, 1, kLButton);
    joystick->mouseDown(5, 5, kLButton);
    // Makes sure the button really was held, as the zero checked after closing would otherwise
    // prove nothing.
    ASSERT_EQ(instrument.values[kKickId], 1.0f);
    frame->closeAll();
    EXPECT_EQ(instrument.values[kKickId], 0.0f);
    EXPECT_FALSE(kick->isPressed());
    // The last entry apart from the sets is the end of the joystick's second axis, so its edit was
    // closed although no mouseUp was sent.
    EXPECT_EQ(test::editsIn(instrument).back(), "end 6") << "the joystick's drag ended";
}

}  // namespace
}  // namespace ostinar
