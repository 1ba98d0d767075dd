#pragma once

// Numbers in the library's text files, read and written without regard to
// the process locale (a host may have switched LC_NUMERIC to a decimal
// comma). Files are untrusted: no input can produce NaN or infinity, and no
// input can overflow an integer.

#include <string>
#include <string_view>

namespace ostinar {

// Converts the longest prefix of text that forms a decimal number: an
// optional sign, digits with at most one point (at least one digit), and an
// optional exponent "e"/"E", sign and digits of any count (so 1.5e-05 and
// 1.5e-005 read alike). Returns false, leaving out alone, when text does not
// begin with a number ("nan", "inf" and hexadecimal are not numbers). A value
// beyond the float range becomes the largest float of its sign; one too
// small becomes zero of its sign.
bool parseDecimalFloat(std::string_view text, float& out);

// Leading white space, an optional sign, then decimal digits up to the first
// non-digit. Returns false, leaving out alone, when no digit follows; values
// beyond the int range saturate.
bool parseLeadingInt(std::string_view text, int& out);

// The "%e" text of a value with the three-digit exponent the preset files use:
// "5.000000e-001", "-1.250000e+002". A value that is not finite is written as
// 0.000000e+000, so every written file reads back as numbers.
std::string formatExponent3(double value);

}  // namespace ostinar
