#include "platform/system/registry.h"

#include "platform/folders/common_app_data.h"
#include "platform/folders/regular_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace ostinar {

namespace {

constexpr std::uintmax_t kMaxRegistryFileBytes = 1u << 20;

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// A quoted string at the start of `text`, which is advanced past it; nothing
// when the closing quote is missing.
std::optional<std::string> quoted(std::string_view& text) {
    if (text.empty() || text.front() != '"') return std::nullopt;
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return value;
        }
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) ++i;
        value += text[i];
    }
    return std::nullopt;
}

// One value line: its name, and its text when it is a string.
struct ValueLine {
    std::string name;
    std::optional<std::string> text;
};

std::optional<ValueLine> valueLine(std::string_view line) {
    ValueLine value;
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);
    } else if (auto name = quoted(line)) {
        value.name = std::move(*name);
    } else {
        return std::nullopt;
    }
    line = trimmed(line);
    if (line.empty() || line.front() != '=') return std::nullopt;
    line = trimmed(line.substr(1));
    if (line.empty()) return std::nullopt;
    if (line.front() == '"') {
        value.text = quoted(line);
        // A string value ends the line; anything else makes the line unreadable.
        if (!value.text || !line.empty()) return std::nullopt;
        value.text->resize(std::min(value.text->size(), value.text->find('\0')));
    }
    return value;
}

}  // namespace

std::filesystem::path registryFile(RegistryRoot root) {
    const std::filesystem::path config = configHomeFolder();
    if (config.empty()) return {};
    for (const RegistryRootName& entry : kRegistryRoots)
        if (entry.root == root)
            return config / kMakerFolderName / "registry" / (std::string(entry.name) + ".reg");
    return {};
}

std::optional<std::string> registryStringIn(std::string_view fileText, std::string_view subkey,
                                            std::string_view valueName) {
    std::optional<std::string> found;
    bool inKey = false;
    while (!fileText.empty()) {
        const std::size_t end = std::min(fileText.find('\n'), fileText.size());
        const std::string_view line = trimmed(fileText.substr(0, end));
        fileText.remove_prefix(std::min(end + 1, fileText.size()));
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            inKey = line.size() >= 2 && line.back() == ']' &&
                    sameIgnoringCase(line.substr(1, line.size() - 2), subkey);
            continue;
        }
        if (!inKey) continue;
        if (std::optional<ValueLine> value = valueLine(line);
            value && sameIgnoringCase(value->name, valueName))
            found = std::move(value->text);
    }
    return found;
}

std::optional<std::string> registryString(RegistryRoot root, std::string_view subkey,
                                          std::string_view valueName) {
    const std::filesystem::path file = registryFile(root);
    if (file.empty()) return std::nullopt;
    const std::optional<std::string> text = readRegularFile(file, kMaxRegistryFileBytes).bytes;
    if (!text) return std::nullopt;
    return registryStringIn(*text, subkey, valueName);
}

}  // namespace ostinar
