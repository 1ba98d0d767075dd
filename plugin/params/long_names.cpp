/*
 * Finds long names by binary search, which needs the rows sorted by id.
 */
#include "plugin/params/long_names.h"

#include <algorithm>

namespace ostinar {

const char* parameterLongName(ParameterId id) noexcept {
    if (id < 0 || id > kMaxControlId) return "";
    const auto it = std::lower_bound(kLongNames.begin(), kLongNames.end(), id,
                                     [](const LongNameEntry& e, ParameterId key) { return e.id < key; });
    // The search may stop at the end or at a larger id, so both are tested.
    return (it != kLongNames.end() && it->id == id) ? it->name : "";
}

}  // namespace ostinar
