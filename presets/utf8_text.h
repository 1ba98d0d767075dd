#pragma once
// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. Text
// that passes converts to the same characters everywhere; anything else could
// be measured one way and copied another. Readers of the user's files check
// their bytes with it before they become text.

#include <cstddef>

namespace ostinar {

bool isStrictUtf8(const char* text, std::size_t size);

}  // namespace ostinar
