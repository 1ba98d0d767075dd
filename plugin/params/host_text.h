#pragma once
// The texts the host asks for: a parameter's short name, its label and its value
// as a number. The host passes buffers without a size; by convention they hold 8
// characters for names and labels and 24 for value texts, and the writers here
// never go past the capacity they are given.

#include <cstddef>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

struct ProgramRecord;

inline constexpr size_t kHostNameCapacity = 8;
inline constexpr size_t kHostLabelCapacity = 8;
inline constexpr size_t kHostDisplayCapacity = 24;

// Short name of ids 0..343, "param %d" for any other id. Returns the length written.
size_t writeHostParameterName(ParameterId id, char* text, size_t capacity) noexcept;
// " %" for every id.
size_t writeHostParameterLabel(char* text, size_t capacity) noexcept;
// The stored value with "%.4f" (0.0000 for ids without a slot).
size_t writeHostParameterDisplay(ParameterId id, const ProgramRecord& record, char* text,
                                 size_t capacity) noexcept;

}  // namespace ostinar
