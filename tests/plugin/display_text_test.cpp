/*
 * Checks the text shown for a stored parameter value against expected strings, and how that text
 * is written into a caller's buffer. The tests fill a ProgramRecord through recordWith, then ask
 * for one id, either as a string or in a char array of a given size. The text can depend on other
 * stored values besides the id's own, so a case carries the switches it relies on. Further tests
 * feed NaN and huge values, pass short buffers and ask from two threads at once.
 */
#include "plugin/params/display_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "plugin/params/long_names.h"
#include "plugin/params/program_record.h"

namespace ostinar {
namespace {

// The id asked for need not be among the stored values: 932 takes its text from 63, while 498
// chooses between octaves with fifths and semitones.
struct DisplayCase {
    ParameterId id;
    std::vector<std::pair<ParameterId, float>> values;  // stored values set before asking
    const char* text;
};

// Zeroing the whole record first gives an id that is not listed a stored value of 0. That is also
// a switch position, so a case that leaves its switch out gets the mode at zero.
ProgramRecord recordWith(const std::vector<std::pair<ParameterId, float>>& values) {
    ProgramRecord record;
    std::memset(&record, 0, sizeof(record));
    for (const auto& [id, v] : values) record.setValue(id, v);
    return record;
}

TEST(DisplayText, EachRuleGivesItsTextInEngineeringUnits) {
    // For id 0 a stored 0.5 gives 14^2 - 1 = 195 ms. The octave range of 932 has 24 steps, two to
    // the octave, starting at -6: 11/24 is step 11, so -6 + 5.5 = -0.5, written as -1 octaves plus
    // a fifth, and 13/24 gives +0.5, written as +0 octaves plus a fifth. Pairs such as 758 at 0.49
    // and 0.5 fix where a text changes.
    const DisplayCase cases[] = {
        // Envelope times: 14^(4x) - 1 ms.
        {0, {{0, 0.5f}}, "195.00 ms"},
        {160, {{160, 0.25f}}, "13.00 ms"},
        {3, {{3, 1.0f}}, "Note Hold"},
        {11, {{11, 0.2f}}, "300.00 ms"},
        {18, {{18, 1.0f}}, "70000.00 ms"},
        {5, {{5, 0.25f}}, "0.25"},
        {292, {{292, 0.5f}}, "0.50 "},
        {345, {{345, 0.25f}}, "0.2500"},
        {243, {{243, 0.0f}}, "-1.00"},
        {6, {{6, 0.9f}}, "7.20 dB"},
        {42, {{42, 0.5f}}, "0.00 dB"},
        {342, {{342, 1.0f}}, "24.00 dB"},
        {7, {{7, 1.0f}}, "1.0000"},
        {7, {{7, 0.0f}}, "-1.0000"},
        {7, {{7, 0.52f}}, "0.0000"},
        {40, {{40, 0.3f}}, "1000.00 Hz"},
        {41, {{41, 1.0f}}, "20.00"},
        {61, {{61, 1.0f}}, "0.50"},
        {62, {{62, 0.5f}}, "1.0000"},
        {63, {{63, 0.7f}}, ""},
        {64, {{64, 0.5f}}, "+0 semi-tones"},
        {64, {{64, 0.0f}}, "-12 semi-tones"},
        {249, {{249, 0.5f}}, "0 semi-tones"},
        {249, {{249, 1.0f}}, "12 semi-tones"},
        {226, {{226, 0.1f}}, "100.00 ms"},
        {241, {{241, 1.0f}}, "1250.00 ms"},
        {282, {{282, 1.0f}}, "30.00 ms"},
        {283, {{283, 1.0f}}, "15.00 Hz"},
        {284, {{284, 1.0f}}, "1.50 Hz"},
        {302, {{302, 1.0f}}, "200.00 Hz"},
        {306, {{306, 1.0f}}, "5000.00 Hz"},
        {469, {{469, 0.14f}}, "0.5000"},
        {161, {{161, 0.25f}}, "R:0.25  L:0.75"},
        // LFO rate by its sync switch: slow, normal, tempo.
        {224, {{385, 0.0f}, {224, 1.0f}}, "1.0000 Hz"},
        {224, {{385, 0.5f}, {224, 1.0f}}, "20.00 Hz"},
        {224, {{385, 1.0f}, {224, 0.0f}}, "Tempo/8"},
        {224, {{385, 1.0f}, {224, 1.0f}}, "Tempo*9"},
        {230, {{386, 1.0f}, {230, 0.44f}}, "Tempo*1"},
        {236, {{388, 0.0f}, {236, 0.0f}}, "Tempo/8"},
        {236, {{388, 1.0f}, {236, 0.3f}}, "1.00 Hz"},
        // Delay times count the other way round in tempo mode.
        {273, {{384, 0.0f}, {273, 0.0f}}, "Tempo*8"},
        {274, {{384, 0.0f}, {274, 1.0f}}, "Tempo/9"},
        {273, {{384, 1.0f}, {273, 0.1f}}, "100.00 ms"},
        {294, {{758, 0.0f}, {294, 0.0f}}, "0.20 ms"},
        {300, {{761, 1.0f}, {300, 0.0f}}, "2.00 ms"},
        {758, {{758, 0.49f}}, "short"},
        {758, {{758, 0.5f}}, "long"},
        {310, {{389, 0.0f}, {310, 1.0f}}, "1024.00 Hz"},
        {310, {{389, 1.0f}, {310, 1.0f}}, "5000.00 Hz"},
        {389, {{389, 0.5f}}, "3"},
        {344, {{344, 0.0f}}, "1 semi-tone"},
        {344, {{344, 0.1f}}, "5 semi-tones"},
        {344, {{344, 1.0f}}, "4 octaves"},
        {348, {{348, 0.0f}}, "Simple"},
        {348, {{348, 0.5f}}, "Middle"},
        {348, {{348, 1.0f}}, "Complex"},
        {349, {{349, 0.5f}}, "12-stages"},
        {360, {{360, 0.0f}}, "Stop"},
        {360, {{360, 0.1f}}, "Step 1"},
        {361, {{361, 0.5f}}, "Step 5"},
        {362, {{362, 0.7f}}, "Step 6"},  // 0.7f lies just below 0.7 in double precision
        {367, {{367, 0.95f}}, "Random"},
        {391, {{391, 0.0f}}, "Low: 10 octaves below"},
        {392, {{392, 0.5f}}, "Tuned"},
        {399, {{399, 1.0f}}, "2 octaves above"},
        {409, {{453, 0.0f}, {409, 0.0f}}, "LowPass 12dB"},
        {410, {{457, 0.0f}, {410, 0.5f}}, "HighPass 12dB"},
        {411, {{461, 0.0f}, {411, 1.0f}}, "Bell 12dB"},
        {409, {{453, 0.25f}, {409, 0.0f}}, "Zorm Vcf"},
        {709, {{709, 0.5f}}, "parallel"},
        {709, {{709, 1.0f}}, "series"},
        // Oscillator drivers: range in octaves and fifths or in semitones.
        {932, {{498, 0.0f}, {63, 0.0f}}, "-6 octaves"},
        {932, {{498, 0.0f}, {63, 11.0f / 24.0f}}, "-1 octaves + fifth"},
        {932, {{498, 0.0f}, {63, 0.5f}}, "+0 octaves"},
        {932, {{498, 0.0f}, {63, 13.0f / 24.0f}}, "+0 octaves + fifth"},
        {932, {{498, 0.0f}, {63, 1.0f}}, "+6 octaves"},
        {974, {{507, 0.0f}, {96, 13.0f / 24.0f}}, "+0 octaves + fifth"},
        {1016, {{516, 0.0f}, {129, 1.0f}}, "+6 octaves"},
        {932, {{498, 1.0f}, {63, 0.75f}}, "+6 semi-tones"},
        {933, {{498, 0.0f}}, "octave-fifth"},
        {1017, {{516, 0.5f}}, "semi-tones"},
        {934, {{61, 1.0f}}, "0.50"},
        {976, {{94, 0.0f}}, "0.00"},
        {943, {{70, 1.0f}}, "1.0000"},
        {1028, {{137, 0.0f}}, "-1.0000"},
        // Ids without a text.
        {935, {}, ""},
        {245, {{245, 0.5f}}, ""},
        {346, {{346, 1.0f}}, ""},
        {400, {{400, 1.0f}}, ""},
        {573, {{573, 3.0f}}, ""},
        {5000, {}, ""},
        {-1, {}, ""},
    };
    for (const DisplayCase& c : cases) {
        // A new record for each row keeps a switch set by one row from changing the text of the
        // next.
        const ProgramRecord record = recordWith(c.values);
        // Several rows share an id, so the message alone does not name the row; the expected text
        // in the failure does.
        EXPECT_EQ(parameterDisplayText(c.id, record), c.text) << "id " << c.id;
    }
}

// At exactly 1.0 id 3 reads Note Hold, so this pins the value just under it as still a time.
// Comparing only the leading digits and the unit leaves the last digits, which depend on float
// rounding, open.
TEST(DisplayText, ReleaseJustBelowOneIsATime) {
    const ProgramRecord record = recordWith({{3, 0.999f}});
    const std::string text = parameterDisplayText(3, record);
    EXPECT_EQ(text.substr(0, 4), "6978") << text;
    EXPECT_EQ(text.substr(text.size() - 3), " ms");
}

TEST(DisplayText, HostileValuesStillGiveBoundedTexts) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {nan, 1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
        for (ParameterId id : {64, 249, 344, 224, 236, 273, 932, 360, 409, 310}) {
            // The extra values steer the ids into texts picked by step: 385 at 1 puts 224 in tempo
            // mode, and 498 at 0 makes 932 read 63 as octaves and fifths. The switches of 236 and
            // 273 stay at zero, which is tempo mode for both.
            ProgramRecord record = recordWith({{id, v}, {385, 1.0f}, {498, 0.0f}, {63, v}});
            char text[kDisplayTextCapacity];
            const size_t n = formatParameterDisplayText(id, record, text, sizeof(text));
            // The returned length leaves out the terminator, so it must stay strictly below the
            // capacity.
            EXPECT_LT(n, sizeof(text));
            EXPECT_EQ(std::strlen(text), n);
        }
    }
    // NaN must land on the first entry, the same text as a stored 0.
    EXPECT_EQ(parameterDisplayText(344, recordWith({{344, nan}})), "1 semi-tone");
}

TEST(DisplayText, SmallBuffersGetACutTerminatedText) {
    const ProgramRecord record = recordWith({{3, 1.0f}});
    char text[8];
    std::memset(text, '#', sizeof(text));
    // Told of five bytes, the call may write four characters and the terminator. The buffer is
    // really eight bytes long, so the '#' at index 5 shows whether anything was written past the
    // stated size.
    EXPECT_EQ(formatParameterDisplayText(3, record, text, 5), 4u);
    EXPECT_STREQ(text, "Note");
    EXPECT_EQ(text[5], '#');
    EXPECT_EQ(formatParameterDisplayText(3, record, text, 0), 0u);
    // The long names follow the same rule: seven characters and the terminator fill the eight
    // bytes, and the cut keeps the trailing space.
    EXPECT_EQ(formatParameterLongName(943, text, sizeof(text)), 7u);
    EXPECT_STREQ(text, "Amount ");
}

// The host's and the editor's threads ask for texts at the same time; each gets
// its own text, never the other's.
TEST(DisplayText, ThreadsAskingAtOnceEachGetTheirOwnText) {
    const ProgramRecord record = recordWith({{3, 1.0f}, {348, 1.0f}});
    // Each round uses buffers on the calling thread's own stack, so a mixed-up text could only
    // come from state shared inside the formatting functions. The record is shared too, but it is
    // const and only read.
    auto ask = [&](ParameterId id, const char* expected, int* mismatches) {
        for (int i = 0; i < 20000; ++i) {
            char text[kDisplayTextCapacity];
            formatParameterDisplayText(id, record, text, sizeof(text));
            char name[kDisplayTextCapacity];
            formatParameterLongName(id, name, sizeof(name));
            if (std::strcmp(text, expected) != 0 || std::strcmp(name, parameterLongName(id)) != 0)
                ++*mismatches;
        }
    };
    // One counter per thread means the plain increments need no lock; the joins make both totals
    // final before they are read.
    int mismatchesA = 0, mismatchesB = 0;
    std::thread a(ask, 3, "Note Hold", &mismatchesA);
    std::thread b(ask, 348, "Complex", &mismatchesB);
    a.join();
    b.join();
    EXPECT_EQ(mismatchesA, 0);
    EXPECT_EQ(mismatchesB, 0);
}

}  // namespace
}  // namespace ostinar
