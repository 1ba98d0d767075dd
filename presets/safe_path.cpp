#include "presets/safe_path.h"

#include <algorithm>

namespace ostinar {

namespace {

bool isControlByte(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

}  // namespace

std::string toNativeSeparators(std::string_view path) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool isSafePathComponent(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\\' || isControlByte(c); });
}

std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& base,
                                                   std::string_view relative) {
    std::string native = toNativeSeparators(relative);
    if (!native.empty() && native.front() == '/') return std::nullopt;
    std::filesystem::path result = base;
    std::size_t start = 0;
    while (start <= native.size()) {
        std::size_t end = native.find('/', start);
        if (end == std::string::npos) end = native.size();
        std::string_view step(native.data() + start, end - start);
        if (!step.empty()) {  // doubled and trailing separators are harmless
            if (!isSafePathComponent(step)) return std::nullopt;
            result /= std::string(step);
        }
        start = end + 1;
    }
    return result;
}

}  // namespace ostinar
