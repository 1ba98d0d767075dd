#pragma once
// The texts the host asks for: a parameter's short name, its label and its value
// as a number. The host passes buffers without a size. Names are written whole
// with their terminator: hosts pass 64 bytes or more for them and list the
// names in their automation menus, where a cut name becomes ambiguous. Labels
// keep to 8 bytes and value texts to 24. The writers never go past the
// capacity they are given.

#include <cstddef>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

struct ProgramRecord;

// Room for the longest short name and for "param %d" of any id.
inline constexpr size_t kHostNameCapacity = 32;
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
