#pragma once
// Configuration ids that stay unique across every process on one control
// folder. A project stores the id of the configuration it used, so two
// processes must never give one id to two configurations, although each
// writes its configurations only when its last instance goes. The folder
// keeps a small counter file, ".configuration-ids": the decimal id after the
// last one any process handed out, followed by a newline. A process takes an
// id under an exclusive lock on that file (flock, released by the system
// when a process dies), so no two processes read the same count.
//
// The file is the repository's own: one that cannot be read as a count is
// counted as 0 and written afresh, the ids of the configurations a process
// knows still never handed out.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace ostinar {

inline constexpr const char* kConfigurationIdsFileName = ".configuration-ids";

// The count the file's text holds: decimal digits, up to the largest int,
// then at most a newline. Anything else holds none.
std::optional<int> parseConfigurationIdCount(std::string_view text);

// Under the folder's lock: the smallest id, from the count up, for which
// taken is false; the count then goes past it. None when the file cannot be
// opened, locked or written, or the count has reached the largest int: the
// caller then finds an id by what it knows alone.
std::optional<int> takeConfigurationId(const std::filesystem::path& folder,
                                       const std::function<bool(int)>& taken);

}  // namespace ostinar
