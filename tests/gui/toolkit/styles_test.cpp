// Style records: sizes taken from strips, inactive frames, pivots, choice
// texts and values, and the frame a value shows.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/toolkit/choice_style.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"

namespace ostinar {
namespace {

// Checks how style records derive sizes, frames and texts from their constructor arguments,
// without a panel or an instrument. This helper makes a blank bitmap, since the styles are tested
// on its dimensions and not on its pixels; the caller owns it and gives it back with forget()
// after the last use. The frame and size tests compare plain numbers, and the choice tests set the
// two forms of ChoiceStyle, list and array, against each other.
CBitmap* strip(int w, int h) { return new CBitmap(juce::Image(juce::Image::ARGB, w, h, true)); }

// The product is truncated and then limited: 0.999 * 64 = 63.9 gives 63, and 1.0 gives 64, which
// is held at 63. NaN and infinity need handling before the conversion, because C++ leaves turning
// them into an int undefined. A frame count of zero or less gives frame 0.
TEST(Styles, FrameFromValueTruncatesAndStaysOnTheStrip) {
    struct Case {
        float value;
        int frames;
        int frame;
    };
    const Case cases[] = {
        {1.0f, 64, 63}, {0.999f, 64, 63},       {0.5f, 64, 32},     {0.0f, 64, 0},
        {-0.2f, 64, 0}, {7.0f, 64, 63},         {0.5f, 1, 0},       {0.5f, 0, 0},
        {0.9f, -3, 0},  {std::nanf(""), 64, 0}, {INFINITY, 64, 63},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameFromValue(c.value, c.frames), c.frame) << c.value << "/" << c.frames;
}

TEST(Styles, ButtonSizeFromATwoFrameStrip) {
    CBitmap* s = strip(40, 60);
    // A size of -1 asks for the strip's own: the full width, and half of the 60 rows for two
    // frames.
    ButtonStyle fromStrip(s, -1, -1);
    EXPECT_EQ(fromStrip.width, 40);
    EXPECT_EQ(fromStrip.height, 30);
    ButtonStyle given(s, 20, 10);
    EXPECT_EQ(given.width, 20);
    // Offsets are pixel rows in multiples of the height given, 10, and not of the strip's half:
    // one height down here, three in the next check.
    EXPECT_EQ(given.frameOffset(1, -1), 10);
    EXPECT_EQ(given.frameOffset(1, 1), 30);
    s->forget();
}

// Three frames of 30 need 90 rows. Ten rows more already count as an inactive frame, although they
// do not make a full one.
TEST(Styles, SwitchHasAnInactiveFrameOnlyWhenTheStripIsTaller) {
    CBitmap* tall = strip(30, 100);
    CBitmap* exact = strip(30, 90);
    EXPECT_TRUE(SwitchStyle(tall, 30, 30, 3, false).hasInactiveFrame);
    EXPECT_FALSE(SwitchStyle(exact, 30, 30, 3, false).hasInactiveFrame);
    tall->forget();
    exact->forget();
}

TEST(Styles, KnobPivotIsTheCentreByIntegerDivision) {
    KnobStyle knob(nullptr, 45, 44, 64, true);
    EXPECT_EQ(knob.centreX, 22);
    EXPECT_EQ(knob.centreY, 22);
    EXPECT_FLOAT_EQ(knob.defaultValue, 0.5f);
    EXPECT_TRUE(knob.rotary);
    EXPECT_EQ(knob.doubleClickMs, 0);
}

// A count of zero is raised to one, the same as leaving it out.
TEST(Styles, JackStyleWithoutAFrameCountHasOneFrame) {
    EXPECT_EQ(JackStyle(nullptr, 10, 10, true).frames, 1);
    EXPECT_EQ(JackStyle(nullptr, 10, 10, true, 5).frames, 5);
    EXPECT_EQ(JackStyle(nullptr, 10, 10, true, 0).frames, 1);
}

TEST(ChoiceStyles, ListFormLooksValuesUpArrayFormIsItsOwnIndex) {
    // Without a leading count the style is a list, where value and index differ and a lookup of an
    // unknown value gives -1.
    ChoiceStyle list(nullptr, 11, 0, kWhiteCColor, kBlackCColor);
    list.addItem("three", 3);
    list.addItem("seven", 7);
    list.addItem("nine", 9);
    list.addItem("auto", -1);
    EXPECT_EQ(list.indexOf(7), 1);
    EXPECT_EQ(list.indexOf(8), -1);
    EXPECT_EQ(list.valueAt(3), 3) << "a negative value becomes the item count";
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.getText(2), "nine");
    EXPECT_EQ(list.getText(9), "");
    EXPECT_FALSE(list.setText(0, "x"));

    // The leading count makes the array form: addItem has no effect, and indexOf returns its
    // argument even past the end, while setText does check the range.
    ChoiceStyle array(3, nullptr, 11, 0, kWhiteCColor, kBlackCColor);
    array.addItem("ignored", 1);
    EXPECT_EQ(array.count(), 3);
    EXPECT_EQ(array.indexOf(8), 8);
    EXPECT_EQ(array.valueAt(2), 2);
    EXPECT_TRUE(array.setText(1, "Saw"));
    EXPECT_EQ(array.getText(1), "Saw");
    EXPECT_FALSE(array.setText(3, "past the end"));
}

// Both ways of filling the array, by constructor and by setText, must cut at the same length, one
// less than kTextBytes.
TEST(ChoiceStyles, ArrayTextsLongerThanTheirBufferAreCut) {
    const std::string longText(200, 'x');
    ChoiceStyle given({"short", longText}, nullptr, 11, 0, kWhiteCColor, kBlackCColor);
    EXPECT_EQ(given.getText(1).size(), static_cast<std::size_t>(ChoiceStyle::kTextBytes - 1));
    ChoiceStyle filled(1, nullptr, 11, 0, kWhiteCColor, kBlackCColor);
    filled.setText(0, longText);
    EXPECT_EQ(filled.getText(0), longText.substr(0, ChoiceStyle::kTextBytes - 1));
    ChoiceStyle copy = given;
    EXPECT_EQ(copy.getText(0), "short");
}

}  // namespace
}  // namespace ostinar
