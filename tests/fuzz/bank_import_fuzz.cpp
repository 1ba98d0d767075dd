// A bank file as the import reads it: from a file on disk into a new bank
// folder of a private data folder. A failed import leaves no bank behind; a
// successful one leaves name files of one word and parameter files whose
// every line is one name word, a space and one value word.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <juce_core/juce_core.h>

#include "presets/bank.h"
#include "tests/fuzz/fuzz_folder.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"
#include "presets/preset_store_settings.h"

namespace {

namespace fs = std::filesystem;

// The corrupted-file message of every hostile input would flood the output.
class SilentLogger : public juce::Logger {
    void logMessage(const juce::String&) override {}
};

// A private folder that XDG_DATA_HOME points at for the whole run.
const fs::path& privateFolder() {
    static SilentLogger silent;
    juce::Logger::setCurrentLogger(&silent);
    static const fs::path folder = ostinar::fuzz::privateDataHome();
    return folder;
}

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isWord(const std::string& text) {
    for (char c : text)
        if (!ostinar::isWordByte(static_cast<unsigned char>(c))) return false;
    return true;
}

// Every line "name value\n" with both words non-empty.
bool isParameterFile(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return false;
        const std::string line = text.substr(at, end - at);
        const std::size_t space = line.find(' ');
        if (space == 0 || space == std::string::npos || space + 1 == line.size()) return false;
        if (!isWord(line.substr(0, space)) || !isWord(line.substr(space + 1))) return false;
        at = end + 1;
    }
    return true;
}

void checkWrittenBank(const fs::path& bank) {
    for (const auto& entry : fs::recursive_directory_iterator(bank)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        const std::string content = contentOf(entry.path());
        const bool ok =
            name == ostinar::kPresetParameterFileName ? isParameterFile(content) : isWord(content);
        if (!ok) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path input = privateFolder() / "in.kvb";
    const fs::path library = privateFolder() / "Corvane" / "Ostinar" / "save";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::error_code error;
    fs::remove_all(library, error);
    fs::create_directories(library);

    static const ostinar::PresetStoreSettings settings{"Ostinar", "ZORM"};
    auto file = ostinar::createFileIO(&settings);
    if (file->openAbsolute(input.c_str(), "rb") != ostinar::kFileOk) return 0;
    ostinar::Bank bank(&settings);
    const int result = bank.importBankFile("save", file.get());
    file->close();

    const bool written = fs::exists(library / "P0" / ostinar::kBankNameFileName);
    if ((result == ostinar::kFileOk) != written) __builtin_trap();
    if (written) checkWrittenBank(library / "P0");
    if (result != ostinar::kFileOk && fs::exists(library / "P0")) __builtin_trap();
    if (fs::exists(library / "P1")) __builtin_trap();
    return 0;
}
