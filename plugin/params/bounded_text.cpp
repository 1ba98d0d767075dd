/*
 * Wraps vsnprintf so that callers get the stored length back, with 0 for unusable buffers and
 * formatting errors.
 */
#include "plugin/params/bounded_text.h"

#include <cstdarg>
#include <cstdio>

namespace ostinar {

size_t boundedPrint(char* text, size_t capacity, const char* format, ...) noexcept {
    if (!text || capacity == 0) return 0;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, capacity, format, args);
    va_end(args);
    if (n < 0) {
        text[0] = '\0';
        return 0;
    }
    // With capacity 8, a 12-character result stores 7 and returns 7.
    return static_cast<size_t>(n) < capacity ? static_cast<size_t>(n) : capacity - 1;
}

}  // namespace ostinar
