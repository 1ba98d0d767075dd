#pragma once

// Where the library keeps its entries, relative to the data folder:
//
//   save\P<b>\NomPreset                 bank name
//   save\P<b>\B<s>\NomBanque            sub-bank name
//   save\P<b>\B<s>\I<p>\NomInstrument   preset name
//   save\P<b>\B<s>\I<p>\Parametres      the preset's parameters
//
// Numbers are decimal without leading zeros; parts are joined with the
// settings' separator.

#include <optional>
#include <string>
#include <string_view>

namespace ostinar {

class PresetStoreSettings;

inline constexpr const char* kBankNameFileName = "NomPreset";
inline constexpr const char* kSubBankNameFileName = "NomBanque";
inline constexpr const char* kPresetNameFileName = "NomInstrument";
inline constexpr const char* kPresetParameterFileName = "Parametres";

// Beside "save" in the data folder: the lock and change stamp that processes
// share (library_lock.h) and the record of the autoload folder's imports.
// Older builds know neither and are not disturbed by them.
inline constexpr const char* kLibraryLockFileName = "library.lock";
inline constexpr const char* kAutoloadRecordFileName = "autoload.dat";
// Imports are built in a hidden folder of the data folder whose name begins
// so, and moved into "save" complete: no scan ever sees half a bank.
inline constexpr const char* kImportFolderPrefix = ".import-";

inline constexpr char kBankFolderPrefix = 'P';
inline constexpr char kSubBankFolderPrefix = 'B';
inline constexpr char kPresetFolderPrefix = 'I';

// "P3", "B0", "I12"; a bare number when prefix is 0.
std::string numberedFolderName(char prefix, int number);
// The number of a folder named prefix and decimal digits without leading
// zeros ("I0", "I12"; not "I01", "I", "Ix"); nothing for any other name.
std::optional<int> numberOfFolderName(std::string_view name, char prefix);

// The number of a folder the repair pass still counts as numbered: prefix,
// an optional minus sign and decimal digits, leading zeros allowed ("P01",
// "P-1", "P-" as 0). Such a folder is renamed by its real name to a proper
// one; a number outside the int range is not numbered.
std::optional<int> looseNumberOfFolderName(std::string_view name, char prefix);

// parent + separator + child.
std::string joinLibraryPath(const PresetStoreSettings& settings, std::string_view parent,
                            std::string_view child);

// save\P<b>
std::string bankFolderPath(const PresetStoreSettings& settings, int bank);
// <bankFolder>\B<s>
std::string subBankFolderPath(const PresetStoreSettings& settings, std::string_view bankFolder, int subBank);
// <bankFolder>\B<s>\I<p>
std::string presetFolderPath(const PresetStoreSettings& settings, std::string_view bankFolder, int subBank,
                             int preset);

}  // namespace ostinar
