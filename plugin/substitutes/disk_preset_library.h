#pragma once
// Stand-in for the preset store until the preset library is built: a read-only
// view of the library folders on disk, read once when it is made.
//
//   save/P<b>/NomPreset                bank name (first word), "FACTORY" second
//   save/P<b>/B<s>/NomBanque           sub-bank name
//   save/P<b>/B<s>/I<p>/NomInstrument  preset name
//   save/P<b>/B<s>/I<p>/Parametres     the preset's parameters
//
// Numbers run from 0 and counting stops at the first missing folder or
// unreadable name file. Saving a preset may add banks, sub-banks and presets
// at the end of their lists and rename entries (name files are rewritten);
// a bank file is imported as a new bank at the end; nothing is ever deleted,
// moved or sorted.
// Names are single words on disk: bytes that would split one become "_".
// One lock guards the lists, since all instances of the process share them.

#include <mutex>
#include <string>
#include <vector>

#include "plugin/preset_library.h"
#include "presets/preset_store_settings.h"

namespace ostinar {

class DiskPresetLibrary final : public PresetLibrary {
public:
    explicit DiskPresetLibrary(const PresetStoreSettings& settings);

    int bankCount() const override { return static_cast<int>(banks_.size()); }
    int bankCountWithAll() const override { return bankCount() + 1; }
    int subBankCountOf(int bank) const override;
    int presetCountOf(int bank, int subBank) const override;
    std::string bankName(int bank) const override;
    std::string subBankName(int bank, int subBank) const override;
    std::string presetNameOf(int bank, int subBank, int preset) const override;
    bool isBankNameTaken(const std::string& name) const override;
    int importBank(CCPFileIO& file) override;
    std::string presetFilePath(int bank, int subBank, int preset) const override;

    int findBank(const std::string& name) const override;
    int findSubBank(int bank, const std::string& name) const override;
    int findPreset(int bank, int subBank, const std::string& name) const override;
    bool mergedPresetOrigin(int bank, int subBank, int preset, int& originBank, int& originSubBank,
                            int& originPreset) const override;
    int addBank(std::string& bank, std::string& subBank, std::string& preset) override;
    int addSubBank(int bank, std::string& subBank, std::string& preset) override;
    int addPreset(int bank, int subBank, std::string& preset) override;
    int renameBank(int bank, const std::string& name) override;
    int renameSubBank(int bank, int subBank, const std::string& name) override;
    int renamePreset(int bank, int subBank, int preset, const std::string& name) override;

private:
    struct PresetEntry {
        std::string name;
        int originBank;
        int originSubBank;
        int originPreset;
    };
    struct SubBankEntry {
        std::string name;
        std::vector<PresetEntry> presets;
    };
    struct BankEntry {
        std::string name;
        bool factory = false;
        std::vector<SubBankEntry> subBanks;
    };

    const BankEntry* bankAt(int bank) const;
    const SubBankEntry* subBankAt(int bank, int subBank) const;
    BankEntry* realBankAt(int bank);
    SubBankEntry* realSubBankAt(int bank, int subBank);
    void buildAllBank();
    // The banks as the folders hold them, counted in a row from 0.
    void readBanksFromDisk();
    // Unlocked parts of the add operations.
    int addSubBankLocked(int bank, std::string& subBank, std::string& preset);
    int addPresetLocked(int bank, int subBank, std::string& preset);
    // Folders and name files relative to the data folder.
    std::string bankFolder(int bank) const;
    std::string subBankFolder(int bank, int subBank) const;
    std::string presetFolder(int bank, int subBank, int preset) const;
    int writeNameFile(const std::string& path, const std::string& name, bool factory) const;
    int writeEmptyFile(const std::string& path) const;
    int makeFolder(const std::string& parent, const std::string& name) const;

    PresetStoreSettings settings_;
    std::vector<BankEntry> banks_;
    BankEntry allBank_;
    mutable std::mutex lock_;
};

}  // namespace ostinar
