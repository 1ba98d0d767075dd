#include "plugin/substitutes/disk_preset_library.h"

#include "presets/file_io.h"

namespace ostinar {

namespace {

constexpr const char* kAllBankName = "All";
constexpr const char* kNoSuchEntry = "Error";

// The first one or two words of a name file; false when it cannot be opened.
bool readNameFile(CCPFileIO& file, const std::string& path, std::string& name, std::string* second) {
  if (file.open(path.c_str(), "r") != 0) return false;
  name.clear();
  file.readWordText(name);
  if (second) {
    second->clear();
    file.readWordText(*second);
  }
  file.close();
  return true;
}

bool inRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

}  // namespace

DiskPresetLibrary::DiskPresetLibrary(const PresetStoreSettings& settings) : settings_(settings) {
  const std::string sep = settings_.separator();
  auto file = createFileIO(&settings_);
  for (int b = 0;; ++b) {
    const std::string bankPath = settings_.rootFolder() + sep + "P" + std::to_string(b);
    BankEntry bank;
    std::string type;
    if (!readNameFile(*file, bankPath + sep + "NomPreset", bank.name, &type)) break;
    bank.factory = type == "FACTORY";
    for (int s = 0;; ++s) {
      const std::string subPath = bankPath + sep + "B" + std::to_string(s);
      SubBankEntry sub;
      if (!readNameFile(*file, subPath + sep + "NomBanque", sub.name, nullptr)) break;
      for (int p = 0;; ++p) {
        const std::string presetPath = subPath + sep + "I" + std::to_string(p);
        PresetEntry preset{{}, b, s, p};
        if (!readNameFile(*file, presetPath + sep + "NomInstrument", preset.name, nullptr)) break;
        sub.presets.push_back(std::move(preset));
      }
      bank.subBanks.push_back(std::move(sub));
    }
    banks_.push_back(std::move(bank));
  }
  buildAllBank();
}

void DiskPresetLibrary::buildAllBank() {
  allBank_.name = kAllBankName;
  for (const BankEntry& bank : banks_) {
    for (const SubBankEntry& sub : bank.subBanks) {
      SubBankEntry* merged = nullptr;
      for (SubBankEntry& candidate : allBank_.subBanks) {
        if (candidate.name == sub.name) {
          merged = &candidate;
          break;
        }
      }
      if (!merged) {
        allBank_.subBanks.push_back({sub.name, {}});
        merged = &allBank_.subBanks.back();
      }
      merged->presets.insert(merged->presets.end(), sub.presets.begin(), sub.presets.end());
    }
  }
}

const DiskPresetLibrary::BankEntry* DiskPresetLibrary::bankAt(int bank) const {
  if (bank == bankCount()) return &allBank_;
  return inRange(bank, banks_.size()) ? &banks_[static_cast<std::size_t>(bank)] : nullptr;
}

const DiskPresetLibrary::SubBankEntry* DiskPresetLibrary::subBankAt(int bank, int subBank) const {
  const BankEntry* b = bankAt(bank);
  if (!b || !inRange(subBank, b->subBanks.size())) return nullptr;
  return &b->subBanks[static_cast<std::size_t>(subBank)];
}

int DiskPresetLibrary::subBankCountOf(int bank) const {
  const BankEntry* b = bankAt(bank);
  return b ? static_cast<int>(b->subBanks.size()) : 0;
}

int DiskPresetLibrary::presetCountOf(int bank, int subBank) const {
  const SubBankEntry* s = subBankAt(bank, subBank);
  return s ? static_cast<int>(s->presets.size()) : -1;
}

std::string DiskPresetLibrary::bankName(int bank) const {
  const BankEntry* b = bankAt(bank);
  return b ? b->name : kNoSuchEntry;
}

std::string DiskPresetLibrary::subBankName(int bank, int subBank) const {
  const SubBankEntry* s = subBankAt(bank, subBank);
  return s ? s->name : kNoSuchEntry;
}

std::string DiskPresetLibrary::presetNameOf(int bank, int subBank, int preset) const {
  const SubBankEntry* s = subBankAt(bank, subBank);
  if (!s || !inRange(preset, s->presets.size())) return kNoSuchEntry;
  return s->presets[static_cast<std::size_t>(preset)].name;
}

bool DiskPresetLibrary::isBankNameTaken(const std::string& name) const {
  for (const BankEntry& bank : banks_) {
    if (bank.name == name) return true;
  }
  return false;
}

int DiskPresetLibrary::importBank(CCPFileIO& /*file*/) { return kFileOpFailed; }

std::string DiskPresetLibrary::presetFilePath(int bank, int subBank, int preset) const {
  const SubBankEntry* s = subBankAt(bank, subBank);
  if (!s || !inRange(preset, s->presets.size())) return {};
  const PresetEntry& p = s->presets[static_cast<std::size_t>(preset)];
  const std::string sep = settings_.separator();
  return settings_.rootFolder() + sep + "P" + std::to_string(p.originBank) + sep + "B" +
         std::to_string(p.originSubBank) + sep + "I" + std::to_string(p.originPreset) + sep + "Parametres";
}

std::unique_ptr<PresetLibrary> createPresetLibrary(const PresetStoreSettings& settings) {
  return std::make_unique<DiskPresetLibrary>(settings);
}

}  // namespace ostinar
