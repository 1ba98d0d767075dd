/*
 * Builds library paths and reads numbers back out of folder names, without touching the disk. Each
 * path adds a separator and one numbered step to its parent's. The strict parser accepts just the
 * names the builder makes for numbers from zero up; the loose one, which needs a prefix, also
 * takes a minus sign and leading zeros.
 */
#include "presets/library_paths.h"

#include "presets/preset_store_settings.h"

#include <climits>

namespace ostinar {

std::string numberedFolderName(char prefix, int number) {
    std::string name = prefix != 0 ? std::string(1, prefix) : std::string();
    return name + std::to_string(number);
}

std::optional<int> numberOfFolderName(std::string_view name, char prefix) {
    if (prefix != 0) {
        if (name.empty() || name.front() != prefix) return std::nullopt;
        name.remove_prefix(1);
    }
    // "0" passes but "01" does not, so under one prefix no two accepted names share a number.
    if (name.empty() || (name.size() > 1 && name.front() == '0')) return std::nullopt;
    long long number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
        // Checked after each digit, so a name of any length cannot overflow the long long.
        if (number > INT_MAX) return std::nullopt;
    }
    return int(number);
}

std::optional<int> looseNumberOfFolderName(std::string_view name, char prefix) {
    if (name.empty() || name.front() != prefix) return std::nullopt;
    name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    const bool negative = name.front() == '-';
    if (negative) name.remove_prefix(1);
    long long number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
        if (number > INT_MAX) return std::nullopt;
    }
    // The limit was applied before the sign, so -2147483648 is refused although an int could hold
    // it.
    return int(negative ? -number : number);
}

std::string joinLibraryPath(const PresetStoreSettings& settings, std::string_view parent,
                            std::string_view child) {
    std::string path(parent);
    path += settings.separator();
    path += child;
    return path;
}

std::string bankFolderPath(const PresetStoreSettings& settings, int bank) {
    return joinLibraryPath(settings, settings.rootFolder(), numberedFolderName(kBankFolderPrefix, bank));
}

std::string subBankFolderPath(const PresetStoreSettings& settings, std::string_view bankFolder, int subBank) {
    return joinLibraryPath(settings, bankFolder, numberedFolderName(kSubBankFolderPrefix, subBank));
}

// With bankFolder "save\P3", sub-bank 0, preset 12 and a backslash separator this gives
// "save\P3\B0\I12".
std::string presetFolderPath(const PresetStoreSettings& settings, std::string_view bankFolder, int subBank,
                             int preset) {
    return joinLibraryPath(settings, subBankFolderPath(settings, bankFolder, subBank),
                           numberedFolderName(kPresetFolderPrefix, preset));
}

}  // namespace ostinar
