#pragma once
// The process-wide preset library as the plug-in object uses it: counts and
// names of banks, sub-banks and presets, and where a preset's parameter file
// lies. Bank index bankCount() names the merged "All" bank, which lists the
// sub-banks of every bank grouped by name. The preset-library subsystem
// provides the implementation through createPresetLibrary.

#include <memory>
#include <string>

namespace ostinar {

class CCPFileIO;
class PresetStoreSettings;

class PresetLibrary {
public:
    virtual ~PresetLibrary() = default;
    // Real banks, without the merged one.
    virtual int bankCount() const = 0;
    // Banks plus the merged "All" bank; 0 when the library has no bank list.
    virtual int bankCountWithAll() const = 0;
    // Sub-banks of a bank (bankCount() = the merged bank); 0 for no such bank.
    virtual int subBankCountOf(int bank) const = 0;
    // Presets of a sub-bank; -1 when the bank or the sub-bank does not exist.
    virtual int presetCountOf(int bank, int subBank) const = 0;
    // Names; "All" for the merged bank, "Error" for any index that names nothing.
    virtual std::string bankName(int bank) const = 0;
    virtual std::string subBankName(int bank, int subBank) const = 0;
    virtual std::string presetNameOf(int bank, int subBank, int preset) const = 0;
    virtual bool isBankNameTaken(const std::string& name) const = 0;
    // Reads a bank file from the open file into the library; negative on failure.
    virtual int importBank(CCPFileIO& file) = 0;
    // The parameter file of a preset, relative to the data folder (a preset of
    // the merged bank leads to its real place); empty when it names nothing.
    virtual std::string presetFilePath(int bank, int subBank, int preset) const = 0;

    // ---- Saving a preset ----
    // The index of the entry of that name (byte for byte), -1 when there is
    // none; the bank "All" is the merged bank.
    virtual int findBank(const std::string& name) const = 0;
    virtual int findSubBank(int bank, const std::string& name) const = 0;
    virtual int findPreset(int bank, int subBank, const std::string& name) const = 0;
    // Where the preset listed at (bank, sub-bank, preset) of the merged bank
    // lives; false for any other bank or a position that names nothing.
    virtual bool mergedPresetOrigin(int bank, int subBank, int preset, int& originBank, int& originSubBank,
                                    int& originPreset) const = 0;
    // New entries on disk, each with what it must hold (a bank one sub-bank, a
    // sub-bank one preset, a preset an empty parameter file). Names are made
    // unique among their siblings ("Default0", ... for an empty one) and the
    // texts receive the names given. 0, or negative when the disk refused.
    virtual int addBank(std::string& bank, std::string& subBank, std::string& preset) = 0;
    virtual int addSubBank(int bank, std::string& subBank, std::string& preset) = 0;
    virtual int addPreset(int bank, int subBank, std::string& preset) = 0;
    // New names of real entries, written into their name files. 0 or negative.
    virtual int renameBank(int bank, const std::string& name) = 0;
    virtual int renameSubBank(int bank, int subBank, const std::string& name) = 0;
    virtual int renamePreset(int bank, int subBank, int preset, const std::string& name) = 0;
};

// A new library over the data folder that the settings lead to. The plug-in
// instances of a process share one (see VstInstInterface).
std::unique_ptr<PresetLibrary> createPresetLibrary(const PresetStoreSettings& settings);

}  // namespace ostinar
