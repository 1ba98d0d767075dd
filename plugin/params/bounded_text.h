#pragma once
// printf into a caller's buffer of known capacity: always terminated, never past
// the end, and the result is the length that really landed (not the length the
// text would have had).

#include <cstddef>

namespace ostinar {

size_t boundedPrint(char* text, size_t capacity, const char* format, ...) noexcept
    __attribute__((format(printf, 3, 4)));

}  // namespace ostinar
