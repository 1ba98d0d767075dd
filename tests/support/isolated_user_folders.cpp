// Every test process starts on a home, data, config, cache and state folder
// of its own, made empty before anything in the process runs and removed
// when it exits. No test can then read a library, preferences or control
// maps the user has, nor change them, whether it runs under ctest or by hand.
// A test that needs other folders sets the variables over these.
//
// It runs as a constructor of the program, before the static objects of the
// libraries under test, and keeps its state in plain arrays: a static string
// would be destroyed before the exit handler that needs it runs.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

char g_root[4096];
pid_t g_owner = 0;

void removeFolders() {
    // A forked child that exits must not take the folders from its parent.
    if (g_root[0] == '\0' || ::getpid() != g_owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
}

__attribute__((constructor(101))) void isolateUserFolders() {
    const char* tmp = std::getenv("TMPDIR");
    const int length = std::snprintf(g_root, sizeof g_root, "%s/ostinar-user-XXXXXX",
                                     tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp");
    if (length <= 0 || std::size_t(length) >= sizeof g_root || ::mkdtemp(g_root) == nullptr) {
        std::perror("cannot create the test's own user folders");
        std::_Exit(1);
    }
    g_owner = ::getpid();
    static constexpr struct {
        const char* variable;
        const char* folder;
    } kFolders[] = {{"HOME", "home"},
                    {"XDG_DATA_HOME", "data"},
                    {"XDG_CONFIG_HOME", "config"},
                    {"XDG_CACHE_HOME", "cache"},
                    {"XDG_STATE_HOME", "state"}};
    for (const auto& entry : kFolders) {
        char path[sizeof g_root + 16];
        std::snprintf(path, sizeof path, "%s/%s", g_root, entry.folder);
        if (::mkdir(path, 0700) != 0 || ::setenv(entry.variable, path, 1) != 0) {
            std::perror("cannot set up the test's own user folders");
            std::_Exit(1);
        }
    }
    std::atexit(removeFolders);
}

}  // namespace
