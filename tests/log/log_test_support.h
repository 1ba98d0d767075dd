#pragma once

// Each engine test runs in a private data folder: XDG_DATA_HOME points at a
// temporary folder whose Corvane/log.conf the test writes before it creates
// the engine, usually sending the log into a file of that folder, which the
// test reads back once it has released the engine.

#include "log/clog.h"
#include "tests/support/temp_folder.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ostinar::test {

class LogEngineTest : public TempFolderTest {
protected:
    LogEngineTest()
        : data_(temp_ / "data"),
          xdg_("XDG_DATA_HOME", data_.c_str()),
          config_("XDG_CONFIG_HOME", (temp_ / "config").c_str()),
          home_("HOME", (temp_ / "home").c_str()) {
        std::filesystem::create_directories(temp_ / "home");
    }
    ~LogEngineTest() override {
        if (log_) {
            log_.reset();
            CSingleton<CLog>::Release();
        }
    }

    std::filesystem::path confPath() const { return data_ / "Corvane" / "log.conf"; }
    std::filesystem::path outputPath() const { return temp_ / "out.log"; }

    // log.conf with the output file first, then `lines`.
    void writeConf(const std::string& lines) {
        writeBytes(confPath(), "OutputFile " + outputPath().string() + "\n" + lines);
    }

    void start() {
        CSingleton<CLog>::Hold();
        log_ = CSingleton<CLog>::GetInstance();
    }
    // Releases the engine: its last flush and notices end the output file.
    std::string finish() {
        log_.reset();
        CSingleton<CLog>::Release();
        return readBytes(outputPath());
    }

    std::filesystem::path data_;
    CSingleton<CLog>::Access log_;

private:
    ScopedEnv xdg_;
    ScopedEnv config_;
    ScopedEnv home_;
};

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// `text` without the lines of logged messages. The writer thread copies
// those in on its own time, so they may fall between the lines an engine
// prints at once (a conf report, its notices); a test of such a report
// reads it from this.
inline std::string withoutMessageLines(const std::string& text) {
    std::string kept;
    for (const std::string& line : splitLines(text))
        if (line.rfind("[LOG] ", 0) != 0) kept += line + '\n';
    return kept;
}

}  // namespace ostinar::test
