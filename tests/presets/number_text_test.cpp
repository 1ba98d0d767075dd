// Numbers in the library's text files: integers from untrusted lines and the
// exponent form the preset files are written in.

#include "presets/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace ostinar {
namespace {

TEST(NumberTextTest, ExponentFormHasSixDecimalsAndThreeExponentDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // printf's %e writes only two exponent digits where two are enough, so 1.5e-5 would end in
    // e-05 rather than e-005. NaN and infinity have no such form and come out as zero.
    for (const Case& c :
         {Case{0.5, "5.000000e-001"}, Case{0.0, "0.000000e+000"}, Case{-125.0, "-1.250000e+002"},
          Case{1.0, "1.000000e+000"}, Case{1.5e-5, "1.500000e-005"}, Case{3.0e100, "3.000000e+100"},
          Case{2.5e-300, "2.500000e-300"}, Case{0.333333333, "3.333333e-001"},
          Case{std::nan(""), "0.000000e+000"},
          Case{std::numeric_limits<double>::infinity(), "0.000000e+000"}})
        EXPECT_EQ(formatExponent3(c.value), c.text);
}

TEST(NumberTextTest, WrittenValuesReadBackToSevenSignificantDigits) {
    // The fixed seed gives the same values on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> scale(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        float value = unit(random) * std::ldexp(1.0f, scale(random)) * (i % 2 ? -1.0f : 1.0f);
        float back = 0.0f;
        ASSERT_TRUE(parseDecimalFloat(formatExponent3(value), back));
        // Half a unit of the sixth decimal, plus the float's own rounding.
        double halfUnit = 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(double(value)))) - 6);
        // For 1234.5 the logarithm's floor is 3, so halfUnit is 0.5 times ten to the -3, or
        // 0.0005, and the float term adds about 0.00015.
        EXPECT_NEAR(back, value, halfUnit + std::fabs(value) * 0x1p-23) << formatExponent3(value);
    }
}

TEST(NumberTextTest, LeadingIntegersSaturateAndNeedADigit) {
    struct Case {
        const char* text;
        bool found;
        int value;
    };
    for (const Case& c :
         {Case{"42", true, 42}, Case{"  -17xyz", true, -17}, Case{"\t+8", true, 8},
          Case{"2147483647", true, 2147483647}, Case{"2147483648", true, 2147483647},
          Case{"-2147483648", true, std::numeric_limits<int>::min()},
          Case{"-99999999999999999999999", true, std::numeric_limits<int>::min()}, Case{"", false, 7},
          Case{"-", false, 7}, Case{"x1", false, 7}, Case{"- 1", false, 7}}) {
        // Starts at 7 so that the rows without a number show it untouched. Overflow is no failure:
        // 2147483648 is found and held at 2147483647, while a sign with no digit right behind it
        // is not found.
        int value = 7;
        EXPECT_EQ(parseLeadingInt(c.text, value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumberTextTest, TextThatIsNoNumberLeavesTheValueAlone) {
    // nan and inf are refused although strtof would take them, and an exponent needs a digit
    // before it.
    for (const char* text : {"", "nan", "inf", "e5", ".", "+.", "-e1"}) {
        float value = 7.0f;
        EXPECT_FALSE(parseDecimalFloat(text, value)) << text;
        EXPECT_EQ(value, 7.0f) << text;
    }
}

}  // namespace
}  // namespace ostinar
