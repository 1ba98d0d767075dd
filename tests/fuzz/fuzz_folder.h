#pragma once

// A folder of the fuzz run's own: a fixed name under /tmp would be shared
// with a replay or a second fuzzer running at the same time, which could
// overwrite its files mid-run and report a fault that is not there.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace ostinar::fuzz {

inline std::filesystem::path privateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// A private folder that XDG_DATA_HOME points at, so whatever the code under
// test stores in the data folder stays inside the run.
inline std::filesystem::path privateDataHome() {
    const std::filesystem::path folder = privateFolder();
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    return folder;
}

}  // namespace ostinar::fuzz
