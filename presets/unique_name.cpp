/*
 * Turns a requested name into one the caller's predicate reports as free, trying the bare base
 * first and numbered forms after it.
 */
#include "presets/unique_name.h"

#include "presets/library_word.h"

namespace ostinar {

std::string uniqueName(std::string_view requested, const std::function<bool(std::string_view)>& taken) {
    std::string base = presetAttributeText(requested);
    if (base.size() > kMaxUniqueNameBytes) base.resize(kMaxUniqueNameBytes);
    if (!base.empty() && !taken(base)) return base;
    if (base.empty()) base = "Default";
    for (unsigned long long n = 0;; ++n) {
        const std::string digits = std::to_string(n);
        // With a 127-byte base and n = 10, 125 bytes stay.
        std::string candidate = base.substr(0, kMaxUniqueNameBytes - digits.size()) + digits;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace ostinar
