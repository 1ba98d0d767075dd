// The updater's panel and look, drawn offscreen: where the message, the bar
// and the buttons lie, which of them show, and how much of the bar the
// progress fills.

#include "updater/app/updater_look_and_feel.h"
#include "updater/app/updater_panel.h"

#include <gtest/gtest.h>

namespace Corvane::Updater {
namespace {

class UpdaterPanelTest : public ::testing::Test {
protected:
    juce::ScopedJuceInitialiser_GUI juce_;
    UpdaterLookAndFeel look_;
};

TEST_F(UpdaterPanelTest, At300By100TheControlsLieWhereTheLayoutPutsThem) {
    int launched = 0, quitted = 0;
    UpdaterPanel panel(
        "main", [&] { ++launched; }, [&] { ++quitted; });
    panel.setBounds(0, 0, 300, 100);
    EXPECT_EQ(panel.getName(), "main");
    EXPECT_EQ(panel.Message().getBounds(), juce::Rectangle<int>(0, 0, 300, 50));
    EXPECT_EQ(panel.Bar().getBounds(), juce::Rectangle<int>(10, 45, 280, 30));
    EXPECT_EQ(panel.LaunchButton().getBounds(), juce::Rectangle<int>(20, 51, 110, 24));
    EXPECT_EQ(panel.QuitButton().getBounds(), juce::Rectangle<int>(170, 51, 110, 24));
    EXPECT_EQ(panel.Message().getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_EQ(panel.LaunchButton().getButtonText(), "Launch Installer");
    EXPECT_EQ(panel.QuitButton().getButtonText(), "Quit");

    EXPECT_TRUE(panel.Bar().isVisible());
    EXPECT_FALSE(panel.LaunchButton().isVisible() || panel.QuitButton().isVisible());
    panel.ShowButtons(true);
    EXPECT_FALSE(panel.Bar().isVisible());
    EXPECT_TRUE(panel.LaunchButton().isVisible() && panel.QuitButton().isVisible());

    panel.buttonClicked(&panel.LaunchButton());
    EXPECT_EQ(launched, 1);
    EXPECT_EQ(quitted, 0);
    panel.buttonClicked(&panel.QuitButton());
    EXPECT_EQ(quitted, 1);

    panel.SetMessage("Update failed.");
    EXPECT_EQ(panel.Message().getText(), "Update failed.");
    panel.SetProgress(0.25);
    EXPECT_EQ(panel.Progress(), 0.25);
}

TEST_F(UpdaterPanelTest, ButtonsWithoutHandlersDoNothing) {
    UpdaterPanel panel("main", {}, {});
    panel.ShowButtons(true);
    EXPECT_NO_THROW(panel.buttonClicked(&panel.LaunchButton()));
    EXPECT_NO_THROW(panel.buttonClicked(&panel.QuitButton()));
}

// The bar as the look draws it at `progress`: how many columns of its
// middle row show the foreground.
int filledColumns(UpdaterLookAndFeel& look, double progress, const juce::String& text = {}) {
    double value = progress;
    juce::ProgressBar bar(value);
    bar.setLookAndFeel(&look);
    juce::Image image(juce::Image::ARGB, 280, 30, true);
    {
        juce::Graphics g(image);
        look.drawProgressBar(g, bar, 280, 30, progress, text);
    }
    bar.setLookAndFeel(nullptr);
    int filled = 0;
    for (int x = 0; x < 280; ++x)
        if (image.getPixelAt(x, 2) == juce::Colours::lightblue) ++filled;
    return filled;
}

TEST_F(UpdaterPanelTest, TheBarFillsByItsProgressAndANegativeOneDrawsItEmpty) {
    struct Case {
        double progress;
        int filled;
    };
    for (const Case c : {Case{-1.0, 0}, Case{0.0, 0}, Case{0.5, 140}, Case{1.0, 280}, Case{3.0, 280}}) {
        SCOPED_TRACE(c.progress);
        EXPECT_EQ(filledColumns(look_, c.progress), c.filled);
    }
}

TEST_F(UpdaterPanelTest, TheBarsTextContrastsWithBothColours) {
    double value = 0.5;
    juce::ProgressBar bar(value);
    bar.setLookAndFeel(&look_);
    juce::Image image(juce::Image::ARGB, 280, 30, true);
    {
        juce::Graphics g(image);
        look_.drawProgressBar(g, bar, 280, 30, 0.5, "50%");
    }
    bar.setLookAndFeel(nullptr);
    // The text's colour is neither the background nor the bar's: its
    // strokes darken the light bar and the light background alike.
    const juce::Colour background = bar.findColour(juce::ProgressBar::backgroundColourId);
    const juce::Colour text = juce::Colour::contrasting(background, juce::Colours::lightblue);
    ASSERT_LT(text.getPerceivedBrightness(), 0.5f);
    int darkOnBar = 0, darkOnBackground = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 100; x < 180; ++x)
            if (image.getPixelAt(x, y).getPerceivedBrightness() < 0.4f)
                ++(x < 140 ? darkOnBar : darkOnBackground);
    EXPECT_GT(darkOnBar, 10);
    EXPECT_GT(darkOnBackground, 10);
    // Nothing of the text outside its centred box.
    EXPECT_EQ(image.getPixelAt(5, 15), juce::Colours::lightblue);
}

}  // namespace
}  // namespace Corvane::Updater
