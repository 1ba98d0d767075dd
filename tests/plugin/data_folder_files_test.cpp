// Files of the data folder that are not what their names say: a named pipe,
// a link to an endless device, a sparse file of gigabytes. An instance starts
// beside each in bounded time, reports the file and leaves it as it is.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "headless_editor.h"
#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "plugin_test_support.h"
#include "tests/presets/capturing_logger.h"

namespace ostinar::test {
namespace {

enum class Kind { NamedPipe, LinkToZero, Sparse };

// Over every reader's cap, and read as zeros for many seconds by a reader
// that does not measure first.
constexpr off_t kSparseBytes = (off_t(4) << 30) + 1;
constexpr auto kWatchdog = std::chrono::seconds(30);

struct DataFile {
    const char* path;
    // The tree cache is the library's own record of the folders: one that
    // cannot be read is made again beside it and put in its place, never
    // written through.
    bool rebuilt = false;
};

const DataFile kDataFolderFiles[] = {
    {"Ostinar.prefs"},
    {"save/P0/B0/I0/Parametres"},
    {"save/P0/B0/I0/NomInstrument"},
    {"save/P0/NomPreset"},
    {"save/P0/B0/NomBanque"},
    {"kvbt.dat", true},
    {"save/controlMidi"},
    {"autoload/Dropped.kvb"},
    {"control/Rig.xml"},
    {"control/configurations.props"},
};

struct Case {
    DataFile file;
    Kind kind;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.file.path;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const char* kinds[] = {"Pipe", "LinkToZero", "Sparse"};
    return name + "_" + kinds[int(info.param.kind)];
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const DataFile& file : kDataFolderFiles)
        for (Kind kind : {Kind::NamedPipe, Kind::LinkToZero, Kind::Sparse}) cases.push_back({file, kind});
    return cases;
}

void makeHostile(const std::filesystem::path& path, Kind kind) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    switch (kind) {
        case Kind::NamedPipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Kind::LinkToZero:
            std::filesystem::create_symlink("/dev/zero", path);
            break;
        case Kind::Sparse: {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, kSparseBytes), 0);
            ::close(fd);
            break;
        }
    }
}

struct Look {
    mode_t type;
    ino_t inode;
    off_t size;
    std::string target;
    bool operator==(const Look&) const = default;
};

Look lookAt(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {};
    Look look{mode_t(status.st_mode & S_IFMT), status.st_ino, status.st_size, {}};
    if (S_ISLNK(status.st_mode)) look.target = std::filesystem::read_symlink(path).string();
    return look;
}

// Child exit codes.
constexpr int kStartedAndReported = 0;
constexpr int kStartedSilently = 3;

class DataFolderFiles : public PrivateDataFolder, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        PrivateDataFolder::SetUp();
        writeLibrary({{"Bank", {{"Sub", {"Preset"}}}}});
        writeFile(dataFolder() / "control" / "Rig.xml", R"(<map name="Rig" id="1"><map name="map"/></map>)");
    }

    // Builds an instance in a child process, so that one that never returns
    // can be ended: the exit code, or -1 when the watchdog ended it.
    int startInstance(const std::string& reported) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(120);
            HeadlessEditorScope headless;
            CapturingLogger logger;
            Vst2HostCallback host;
            AudioEffect* plugin = nullptr;
            {
                Vst2HostCallback::CreationScope scope(host);
                plugin = createEffectInstance(&Vst2HostCallback::callback);
            }
            if (plugin == nullptr) ::_exit(2);
            delete plugin;
            const bool logged = logger.countContaining(juce::String(reported)) > 0 &&
                                (logger.countContaining("not a regular file") > 0 ||
                                 logger.countContaining("larger than") > 0);
            ::_exit(logged ? kStartedAndReported : kStartedSilently);
        }
        const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
};

TEST_P(DataFolderFiles, AnInstanceStartsBesideItLeavesItAsItIsAndReportsIt) {
    const std::filesystem::path path = dataFolder() / GetParam().file.path;
    makeHostile(path, GetParam().kind);
    const Look before = lookAt(path);
    const int exit = startInstance(path.filename().string());
    EXPECT_NE(exit, -1) << "the instance did not start within " << kWatchdog.count() << " s";
    EXPECT_EQ(exit, kStartedAndReported) << "no log line names the refused file";
    if (GetParam().file.rebuilt) {
        const Look after = lookAt(path);
        EXPECT_EQ(after.type, S_IFREG) << "the cache is made again";
        EXPECT_LT(after.size, 1 << 20);
    } else {
        EXPECT_TRUE(lookAt(path) == before) << "the file was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFile, DataFolderFiles, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
}  // namespace ostinar::test
