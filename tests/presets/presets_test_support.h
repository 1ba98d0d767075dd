#pragma once

// A private data folder for each test: a fresh temporary folder that
// XDG_DATA_HOME points at while the test runs, so the file layer's data
// folder is <temp>/Corvane/Ostinar and nothing touches the real home.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace ostinar::test {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

inline std::filesystem::path makeTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-presets-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return made;
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh temporary folder, removed with everything in it at the end.
class TempFolderTest : public ::testing::Test {
protected:
    TempFolderTest() : temp_(makeTempFolder()) {}
    ~TempFolderTest() override
    {
        std::error_code error;
        std::filesystem::remove_all(temp_, error);
    }
    std::filesystem::path temp_;
};

class DataFolderTest : public TempFolderTest {
protected:
    DataFolderTest() : root_(temp_), xdg_("XDG_DATA_HOME", root_.c_str()) {}

    // Writes a file beside the data folder, where nothing may reach.
    void writeOutside(const std::string& name, std::string_view bytes) { writeBytes(root_ / name, bytes); }
    std::filesystem::path dataPath() const { return root_ / "Corvane" / "Ostinar"; }
    // Writes a file relative to the data folder ('/' separators).
    void putFile(const std::string& relative, std::string_view bytes) { writeBytes(dataPath() / relative, bytes); }

    std::filesystem::path root_;

private:
    ScopedEnv xdg_;
};

} // namespace ostinar::test
