#pragma once

// Version texts as numbers that compare in version order: "a.b.c.d", two
// to four parts of 16 bits each, becomes a * 2^48 + b * 2^32 + c * 2^16 + d.

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

// 0 when the text is not a version: fewer than two parts, or one of the
// first four not a 16-bit number. Parts after the fourth are ignored.
std::uint64_t ParseVersion(const std::string& text);

}  // namespace Corvane::UpdateManager
