// The XDG user folders file "user-dirs.dirs", the input being the whole file:
// a known folder it gives is an absolute path of an existing folder with no
// zero byte in it; a file that never names the Desktop leaves the Desktop
// below the home folder; and a setting appended after the input always wins,
// so no line of it can swallow the lines that follow.

#include "platform/folders/known_folders.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;
using ostinar::fuzz::check;

struct Home {
    Home() : home(ostinar::fuzz::privateFolder()), file(home / ".config" / "user-dirs.dirs") {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", file.parent_path().c_str(), 1);
        // Only the file and the fallbacks may decide.
        ::unsetenv("XDG_DESKTOP_DIR");
        ::unsetenv("XDG_DOWNLOAD_DIR");
        fs::create_directories(file.parent_path());
        fs::create_directories(home / "Desktop");
        fs::create_directories(home / "Fuzz Desk");
    }
    fs::path home, file;
};

void checkFolder(ostinar::KnownFolderId id) {
    const std::optional<fs::path> folder = ostinar::knownFolder(id);
    if (!folder) return;
    check(folder->is_absolute());
    check(folder->native().find('\0') == std::string::npos);
    std::error_code error;
    check(fs::is_directory(*folder, error));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Home home;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(home.file, std::ios::binary | std::ios::trunc) << text;
    checkFolder(ostinar::FOLDERID_Desktop);
    checkFolder(ostinar::FOLDERID_Downloads);
    if (text.find("XDG_DESKTOP_DIR") == std::string::npos)
        check(ostinar::knownFolder(ostinar::FOLDERID_Desktop) == home.home / "Desktop");
    if (text.find("XDG_DOWNLOAD_DIR") == std::string::npos)
        check(ostinar::knownFolder(ostinar::FOLDERID_Downloads) == home.home);

    std::ofstream(home.file, std::ios::binary | std::ios::trunc)
        << text << "\nXDG_DESKTOP_DIR=\"$HOME/Fuzz Desk\"\n";
    check(ostinar::knownFolder(ostinar::FOLDERID_Desktop) == home.home / "Fuzz Desk");
    return 0;
}
