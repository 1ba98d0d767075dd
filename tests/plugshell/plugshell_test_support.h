#pragma once

// Each Plugshell test runs in a temporary install tree: its own copy of
// Plugshell.so (so each test has a fresh library with its own state), the
// hosted library linked in where the test wants it, a private data folder
// (XDG_DATA_HOME) whose Corvane/log.conf sends the log into a file, and the
// fake AAX host. The log is read back once the last instance has gone,
// which ends the log engine and its file.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/plugshell/fixture/probe.h"
#include "tests/support/aax_host/fake_aax_host.h"
#include "tests/support/temp_folder.h"

namespace ostinar::test {

struct LogLine {
    std::string category;
    std::string level;
    std::string message;
};

// Lines of the log's output file; a message's own line breaks (variable
// dumps) stay inside it.
inline std::vector<LogLine> parseLog(const std::string& text) {
    std::vector<LogLine> lines;
    std::istringstream in(text);
    const auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    for (std::string raw; std::getline(in, raw);) {
        const bool opensLine = raw.rfind("[LOG] ", 0) == 0 && raw.size() > 6 && raw[6] != '#';
        if (!opensLine) {
            // A message runs on only in a variable dump or an assertion's
            // place; other lines are the engine's own notices.
            const bool continues = raw.rfind("[LOG] ## ", 0) == 0 || raw.rfind("at file : ", 0) == 0;
            if (continues && !lines.empty()) lines.back().message += "\n" + raw;
            continue;
        }
        std::vector<std::string> fields;
        std::size_t at = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t bar = raw.find(" | ", at);
            if (bar == std::string::npos) break;
            fields.push_back(raw.substr(at, bar - at));
            at = bar + 3;
        }
        if (fields.size() != 4) continue;
        lines.push_back({trim(fields[2]), trim(fields[3]), raw.substr(at)});
    }
    return lines;
}

// A loaded Plugshell.so stays in the process for good (its log keeps
// per-thread buffers whose clean-up lives in its code), and the loader knows
// a library by its file's identity: a new copy whose file reused the inode
// of a removed one would be taken for it. So every copy, once used, is moved
// here and kept until the process ends.
class LoadedCopies {
public:
    static void keep(const std::filesystem::path& copy) {
        static LoadedCopies folder;
        static int next = 0;
        std::error_code error;
        std::filesystem::rename(copy, folder.path_ / (std::to_string(next++) + ".so"), error);
    }

private:
    LoadedCopies() : path_(makeTempFolder()) {}
    ~LoadedCopies() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    std::filesystem::path path_;
};

// One install tree below `root`, with the environment pointing at it for
// as long as it lives.
class InstallTree {
public:
    explicit InstallTree(const std::filesystem::path& root)
        : root_(root),
          data_(root / "data"),
          bin_(root / "install" / "bin"),
          xdg_("XDG_DATA_HOME", data_.c_str()),
          config_("XDG_CONFIG_HOME", (root / "config").c_str()),
          home_("HOME", (root / "home").c_str()) {
        std::filesystem::create_directories(bin_);
        std::filesystem::create_directories(data_);
        std::filesystem::create_directories(root / "home");
        std::filesystem::copy_file(PLUGSHELL_SO, plugshellPath());
    }
    ~InstallTree() {
        instances_.clear();
        if (host_) LoadedCopies::keep(plugshellPath());
        host_.reset();
    }

    const std::filesystem::path& root() const { return root_; }
    // The folder that holds Plugshell.so.
    const std::filesystem::path& bin() const { return bin_; }
    std::filesystem::path plugshellPath() const { return bin_ / "Plugshell.so"; }
    // The maker's product folder in the data folder: <data>/Corvane/Plugshell.
    std::filesystem::path productData() const { return data_ / "Corvane" / "Plugshell"; }
    std::filesystem::path logPath() const { return root_ / "out.log"; }

    // Makes `library` appear at `at` (a link, as an installer's copy would).
    static void place(const std::filesystem::path& at, const std::filesystem::path& library) {
        std::filesystem::create_directories(at.parent_path());
        std::filesystem::create_symlink(library, at);
    }
    void placeOstinar(const std::filesystem::path& library) { place(bin_ / "x64" / "Ostinar.so", library); }

    // The log configuration every engine reads first, with the log sent to
    // logPath(); `categories` are "name level" lines.
    void writeLogConf(const std::string& categories) {
        writeBytes(data_ / "Corvane" / "log.conf", "OutputFile " + logPath().string() + "\n" + categories);
    }

    FakeAaxHost& host() {
        if (!host_) host_ = std::make_unique<FakeAaxHost>(plugshellPath());
        return *host_;
    }
    FakeAaxInstance& newInstance() {
        instances_.push_back(host().createInstance());
        if (!instances_.back()) throw std::runtime_error("the description registered no parameters factory");
        return *instances_.back();
    }
    void endInstances() { instances_.clear(); }
    // Ends every instance (and with the last one the log engine), then
    // reads the log.
    std::vector<LogLine> finishLog() {
        endInstances();
        return parseLog(readBytes(logPath()));
    }

private:
    std::filesystem::path root_;
    std::filesystem::path data_;
    std::filesystem::path bin_;
    ScopedEnv xdg_;
    ScopedEnv config_;
    ScopedEnv home_;
    std::unique_ptr<FakeAaxHost> host_;
    std::vector<std::unique_ptr<FakeAaxInstance>> instances_;
};

inline std::vector<std::string> messagesOf(const std::vector<LogLine>& lines, const std::string& category) {
    std::vector<std::string> out;
    for (const LogLine& line : lines)
        if (line.category == category) out.push_back(line.message);
    return out;
}

inline int countMessage(const std::vector<LogLine>& lines, const std::string& message) {
    int count = 0;
    for (const LogLine& line : lines) count += line.message == message ? 1 : 0;
    return count;
}

// Messages that begin with `prefix`, in order.
inline std::vector<std::string> messagesStartingWith(const std::vector<LogLine>& lines,
                                                     const std::string& prefix) {
    std::vector<std::string> out;
    for (const LogLine& line : lines)
        if (line.message.rfind(prefix, 0) == 0) out.push_back(line.message);
    return out;
}

class PlugshellTest : public TempFolderTest {
protected:
    PlugshellTest() : tree_(temp_ / "tree") {}
    FakeAaxHost& host() { return tree_.host(); }
    InstallTree tree_;
};

// The fixture plug-in's own view of itself, read through a handle the test
// holds so the library stays loaded across instances.
class FixtureHandle {
public:
    explicit FixtureHandle(const std::filesystem::path& library) { library_.Load(library.string()); }
    FixtureProbe& probe() const {
        return *reinterpret_cast<FixtureProbeProc>(library_.GetFunction("fixture_probe"))();
    }
    VstIntPtr askHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const {
        return reinterpret_cast<FixtureAskHostProc>(library_.GetFunction("fixture_ask_host"))(
            opcode, index, value, ptr, opt);
    }
    void automate(VstInt32 index, float value) const {
        reinterpret_cast<FixtureAutomateProc>(library_.GetFunction("fixture_automate"))(index, value);
    }

private:
    DynamicLibrary library_;
};

}  // namespace ostinar::test
