#pragma once

// Updater tests run with the log engine writing every category they look
// at into a file of their temporary folder, which a test reads back once it
// has released the engine; served bodies are made of known bytes.

#include "log/clog.h"
#include "tests/support/temp_folder.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

namespace ostinar::test {

class UpdaterTest : public TempFolderTest {
protected:
    UpdaterTest() {
        writeBytes(temp_ / "log.conf",
                   "OutputFile " + logPath().string() +
                       "\nweb debug\ndownload debug\nupdate_manager debug\ntiming debug\ndescription debug\n"
                       "install debug\nexternal debug\n");
        CSingleton<CLog>::Hold();
        CSingleton<CLog>::GetInstance()->LoadConf((temp_ / "log.conf").string());
        held_ = true;
    }
    ~UpdaterTest() override { releaseLog(); }

    std::filesystem::path logPath() const { return temp_ / "updater.log"; }

    // Releases the engine, whose last flush ends the file, and returns it.
    std::string finishLog() {
        releaseLog();
        return readBytes(logPath());
    }

private:
    void releaseLog() {
        if (held_) CSingleton<CLog>::Release();
        held_ = false;
    }
    bool held_ = false;
};

// `size` bytes that differ from one position to the next.
inline std::string servedBytes(std::size_t size, unsigned seed = 1) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return bytes;
}

// Waits until `condition` holds; false when it still does not after 30 s.
template <class Condition>
bool waitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::string md5Of(const std::string& bytes) {
    Poco::MD5Engine md5;
    md5.update(bytes);
    return Poco::DigestEngine::digestToHex(md5.digest());
}

}  // namespace ostinar::test
