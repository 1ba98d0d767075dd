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
// unreadable name file. Nothing is ever written; importing a bank fails.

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
  void buildAllBank();

  PresetStoreSettings settings_;
  std::vector<BankEntry> banks_;
  BankEntry allBank_;
};

}  // namespace ostinar
