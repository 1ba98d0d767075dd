#pragma once
// Configuration ids that stay unique across every process on one control
// folder. A project stores the id of the configuration it used, so two
// processes must never give one id to two configurations, although each
// writes its configurations only when its last instance goes.
//
// Three things on disk keep them apart, read under the folder's lock
// (control_folder_lock.h):
// - the counter file ".configuration-ids": the decimal id after the last one
//   any process handed out, followed by a newline, so ids of configurations
//   deleted since are not handed out again;
// - a reservation for every id a live process handed out and has not yet
//   written: an empty temporary file ".configuration-id-<id>.tmp<pid>-<n>",
//   which goes with its process (it is dropped at the next start once the
//   process is gone);
// - the ids the configuration files of the folder hold, which the caller
//   counts as taken.
// The counter alone is no guarantee: it may be deleted, damaged, unreadable
// or a folder. Whatever it holds, an id a live process reserved or a file
// holds is never handed out again; a counter that cannot be read as a count
// counts from 0 and is written afresh when it can be.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "controlmap/control_folder_lock.h"

namespace ostinar {

inline constexpr const char* kConfigurationIdsFileName = ".configuration-ids";

// The count the file's text holds: decimal digits, up to the largest int,
// then at most a newline. Anything else holds none.
std::optional<int> parseConfigurationIdCount(std::string_view text);

// The id a reservation file of that name holds; none for any other name.
std::optional<int> reservedConfigurationId(std::string_view name);

// The caller holds `lock`, the folder's lock. Up to `count` ids, each the
// smallest from the count up (from 0 once the count has reached the largest
// int) for which taken is false and that no live process has reserved; each
// is reserved for this process and the count goes past the last. Fewer (none
// at all) when a reservation cannot be made or every id is taken: no further
// id is then safe. The folder is read once however many ids are taken.
std::vector<int> takeConfigurationIds(const ControlFolderLock& lock, const std::filesystem::path& folder,
                                      std::size_t count, const std::function<bool(int)>& taken);

// This process's reservations go: its configurations are written (or never
// will be). The caller holds the folder's lock.
void releaseConfigurationIds(const std::filesystem::path& folder);

}  // namespace ostinar
