#pragma once

// The name a new bank, sub-bank or preset is given: the requested name as
// the one word it reads back as from its name file, or "Default" for an
// empty one, followed by 0, 1, 2, ... while a sibling already has it. Names
// hold at most kMaxUniqueNameBytes; a long name is cut so that its number
// still fits, so the search always ends.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ostinar {

inline constexpr std::size_t kMaxUniqueNameBytes = 127;

std::string uniqueName(std::string_view requested, const std::function<bool(std::string_view)>& taken);

}  // namespace ostinar
