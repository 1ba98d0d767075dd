#pragma once

// A private data folder for each test: a fresh temporary folder that
// XDG_DATA_HOME points at while the test runs, so the file layer's data
// folder is <temp>/Corvane/Ostinar and nothing touches the real home.

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace ostinar::test {

class DataFolderTest : public TempFolderTest {
protected:
    DataFolderTest() : root_(temp_), xdg_("XDG_DATA_HOME", root_.c_str()) {}

    // Writes a file beside the data folder, where nothing may reach.
    void writeOutside(const std::string& name, std::string_view bytes) { writeBytes(root_ / name, bytes); }
    std::filesystem::path dataPath() const { return root_ / "Corvane" / "Ostinar"; }
    // Writes a file relative to the data folder ('/' separators).
    void putFile(const std::string& relative, std::string_view bytes) {
        writeBytes(dataPath() / relative, bytes);
    }

    std::filesystem::path root_;

private:
    ScopedEnv xdg_;
};

}  // namespace ostinar::test
