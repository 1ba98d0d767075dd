// The dialogs' look and JUCE's GUI set-up: colours, tick boxes, table
// headers, and what the first and last plug-in instance start and stop.
#include <gtest/gtest.h>

#include "gui/toolkit/dialog_look.h"
#include "gui/toolkit/juce_gui_setup.h"
#include "platform/widgetkit/gui_thread.h"

namespace ostinar {
namespace {

// Checks the dialogs' look by drawing into images and reading pixels back, and the JUCE set-up by
// following what exists after each call. Pixel tests look at places just inside and just outside a
// shape, so they fix its position without comparing whole pictures. The set-up tests share global
// JUCE state, so each ends with a shutdown; between the two calls, followDialogWindows brings the
// tooltip window in line with the dialog windows open at that moment.
const juce::Colour kRed(255, 0, 0);

TEST(DialogLook, ColoursOfTheFrontPanel) {
    CMapLookAndFeel look;
    EXPECT_EQ(CMapLookAndFeel::darkBrighter(), juce::Colour(102, 103, 102));
    EXPECT_EQ(CMapLookAndFeel::lightBrighter(), juce::Colour(230, 232, 232));
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), CMapLookAndFeel::kDark);
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId),
              CMapLookAndFeel::darkBrighter());
    EXPECT_EQ(look.findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(119, 119, 121));
    // Alpha 0 leaves the button's background fully transparent.
    EXPECT_EQ(look.findColour(juce::TextButton::buttonColourId).getAlpha(), 0);
    EXPECT_EQ(look.findColour(juce::Slider::trackColourId), juce::Colour(128, 128, 128));
    EXPECT_EQ(look.getDefaultScrollbarWidth(), 14);
}

struct ToggleCase {
    int height;
    int tick;  // side of the tick square
};

TEST(DialogLook, ToggleButtonTickSquareAndText) {
    // At height 20 the square starts at y = (20 - 8) / 2 = 6 and covers x 4 to 11. At height 40
    // integer division gives y = (40 - 15) / 2 = 12, and the square covers x 4 to 18.
    for (const ToggleCase c : {ToggleCase{20, 8}, ToggleCase{40, 15}}) {
        SCOPED_TRACE(c.height);
        CMapLookAndFeel look;
        juce::ToggleButton button("Abc");
        // The text colour draws the tick square as well. On the cleared, black image any red above
        // zero then counts as ink, even a faint smoothed edge.
        button.setColour(juce::ToggleButton::textColourId, kRed);
        button.setBounds(0, 0, 120, c.height);
        for (const bool ticked : {false, true}) {
            button.setToggleState(ticked, juce::dontSendNotification);
            juce::Image image(juce::Image::RGB, 120, c.height, true);
            juce::Graphics g(image);
            look.drawToggleButton(g, button, false, false);
            const int top = (c.height - c.tick) / 2;
            EXPECT_EQ(image.getPixelAt(4, top), kRed);
            EXPECT_EQ(image.getPixelAt(4 + c.tick - 1, top + c.tick - 1), kRed);
            // One pixel left of the square must stay black. On the right the check leaves out the
            // column next to the square and looks one further.
            EXPECT_EQ(image.getPixelAt(3, top), juce::Colours::black);
            EXPECT_EQ(image.getPixelAt(4 + c.tick + 1, top + c.tick / 2), juce::Colours::black);
            const int cx = 4 + c.tick / 2, cy = top + c.tick / 2;
            // The outline is there in both states; the centre is filled only when the button is
            // ticked.
            EXPECT_EQ(image.getPixelAt(cx, cy) == kRed, ticked);
            // Text from x = tick + 9 on.
            bool inkBefore = false, inkAfter = false;
            for (int y = 0; y < c.height; ++y) {
                // For the tick side of 8 this scans x 13 to 16, the gap that must stay empty, and
                // the next loop looks for the text from x = 17 on.
                for (int x = 4 + c.tick + 1; x < c.tick + 9; ++x)
                    inkBefore |= image.getPixelAt(x, y).getRed() > 0;
                for (int x = c.tick + 9; x < 120; ++x) inkAfter |= image.getPixelAt(x, y).getRed() > 0;
            }
            EXPECT_FALSE(inkBefore);
            EXPECT_TRUE(inkAfter);
        }
    }
}

TEST(DialogLook, SortedColumnShowsItsTriangleRightOfTheName) {
    CMapLookAndFeel look;
    juce::TableHeaderComponent header;
    for (const int flag :
         {juce::TableHeaderComponent::sortedForwards, juce::TableHeaderComponent::sortedBackwards}) {
        juce::Image image(juce::Image::RGB, 100, 20, true);
        {
            // The inner block ends the drawing context before any pixel is read.
            juce::Graphics g(image);
            g.fillAll(juce::Colours::white);
            look.drawTableHeaderColumn(g, header, "Name", 1, 100, 20, false, false, flag);
        }
        // f = 10, x0 = 96 - 12.5 = 83.5; the tip is at y = 7 (forwards) or 13.
        const bool up = flag == juce::TableHeaderComponent::sortedForwards;
        // Column 88 runs close to the triangle's middle. One sample lies two rows inside the tip
        // and one near the base, and the last check, two rows beyond the tip, must find the
        // background untouched.
        const juce::Colour nearTip = image.getPixelAt(88, up ? 9 : 11);
        const juce::Colour nearBase = image.getPixelAt(88, up ? 12 : 8);
        EXPECT_LT(nearTip.getRed(), 200) << flag;
        EXPECT_LT(nearBase.getRed(), 200) << flag;
        EXPECT_EQ(image.getPixelAt(88, up ? 5 : 15), juce::Colours::white) << flag;
    }
}

// A window that reports its own destruction through the caller's flag, which therefore has to
// outlive it. It is not put on the desktop, but JUCE still lists it among the top-level windows,
// and that is how the set-up code can find it.
class LeftOpen : public juce::TopLevelWindow {
public:
    explicit LeftOpen(bool& flag) : juce::TopLevelWindow("left open", false), deleted(flag) {}
    ~LeftOpen() override { deleted = true; }
    bool& deleted;
};

TEST(JuceGuiSetup, FirstInstanceInstallsLastRemovesAndClosesLeftoverWindows) {
    installDialogLook();  // GUI support down: nothing to install
    EXPECT_EQ(dialogLookAndFeel(), nullptr);
    initJuceGui();
    initJuceGui();  // a second call reuses what is there
    ASSERT_NE(dialogLookAndFeel(), nullptr);
    installDialogLook();  // the first editor window's open
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), dialogLookAndFeel());
    EXPECT_EQ(dialogTooltipWindow(), nullptr);  // nothing on the desktop yet

    bool deleted = false;
    // No pointer is kept, because the shutdown below is expected to delete the window.
    new LeftOpen(deleted);
    followDialogWindows();
    EXPECT_NE(dialogTooltipWindow(), nullptr);
    // One shutdown is enough although the set-up was called twice: the calls are not counted.
    shutdownJuceGui();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(dialogLookAndFeel(), nullptr);
    EXPECT_EQ(dialogTooltipWindow(), nullptr);
    EXPECT_FALSE(isJuceGuiUp());
    new LeftOpen(deleted);
    followDialogWindows();  // GUI support down: nothing starts
    EXPECT_EQ(dialogTooltipWindow(), nullptr);
    // With GUI support down nothing else would delete this window, so the test takes it from
    // JUCE's list and deletes it.
    delete juce::TopLevelWindow::getTopLevelWindow(0);
    shutdownJuceGui();  // twice is harmless
}

// The tooltip window polls the pointer while it exists, so it lives only
// while a dialog window is open: an editor with no dialog costs nothing.
TEST(JuceGuiSetup, DialogTooltipsLiveOnlyWhileADialogWindowIsOpen) {
    initJuceGui();
    followDialogWindows();
    EXPECT_EQ(dialogTooltipWindow(), nullptr) << "no dialog open";

    bool firstGone = false;
    bool secondGone = false;
    auto* first = new LeftOpen(firstGone);
    auto* second = new LeftOpen(secondGone);
    followDialogWindows();
    juce::TooltipWindow* tips = dialogTooltipWindow();
    ASSERT_NE(tips, nullptr);
    delete first;
    followDialogWindows();
    // Comparing pointers shows that the same tooltip window lives on, not a new one made in its
    // place.
    EXPECT_EQ(dialogTooltipWindow(), tips) << "kept while one dialog remains";
    delete second;
    followDialogWindows();
    EXPECT_EQ(dialogTooltipWindow(), nullptr) << "gone with the last dialog";
    // A further call with no dialog open must neither fail nor start the tooltips again.
    followDialogWindows();
    EXPECT_EQ(dialogTooltipWindow(), nullptr);
    shutdownJuceGui();
}

}  // namespace
}  // namespace ostinar
