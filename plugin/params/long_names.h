#pragma once
// Long names of parameters and front-panel controls (ids 0..1028), as the editor
// labels its controls. The rows are generated (long_names_data.cpp).

#include <array>
#include <cstdint>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

struct LongNameEntry {
    int16_t id;
    const char* name;
};

inline constexpr int kLongNameCount = 447;
// Sorted by id.
extern const std::array<LongNameEntry, kLongNameCount> kLongNames;

// The long name of an id, or an empty text for ids without one.
const char* parameterLongName(ParameterId id) noexcept;

}  // namespace ostinar
