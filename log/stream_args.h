#pragma once

// Writes a log call's values one after the other, without separators, each
// by its ordinary stream insertion. A file-system path is written in double
// quotes with "&" escaping a quote or "&" inside it.

#include <filesystem>
#include <iomanip>
#include <ostream>

namespace ostinar {

template <class Value>
void StreamValue(std::ostream& stream, const Value& value) {
    stream << value;
}

inline void StreamValue(std::ostream& stream, const std::filesystem::path& value) {
    stream << std::quoted(value.string(), '"', '&');
}

template <class... Values>
void StreamArgs(std::ostream& stream, const Values&... values) {
    (StreamValue(stream, values), ...);
}

}  // namespace ostinar
