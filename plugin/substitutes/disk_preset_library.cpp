#include "plugin/substitutes/disk_preset_library.h"

#include "plugin/params/preset_file.h"
#include "presets/bank.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"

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

// Chosen names hold at most this many bytes.
constexpr std::size_t kMaxNameBytes = 127;
constexpr const char* kDefaultEntryName = "Default";

// The requested name when no sibling has it, else the name followed by 0, 1,
// 2, ...; an empty request gives "Default0", "Default1", ...
template <typename Entries>
std::string uniqueName(const std::string& requested, const Entries& siblings) {
    auto taken = [&](const std::string& candidate) {
        for (const auto& entry : siblings)
            if (entry.name == candidate) return true;
        return false;
    };
    std::string base = presetAttributeText(requested);
    if (!base.empty() && base.size() > kMaxNameBytes) base.resize(kMaxNameBytes);
    if (!base.empty() && !taken(base)) return base;
    if (base.empty()) base = kDefaultEntryName;
    for (unsigned n = 0;; ++n) {
        const std::string number = std::to_string(n);
        std::string candidate = base.substr(0, kMaxNameBytes - number.size()) + number;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace

DiskPresetLibrary::DiskPresetLibrary(const PresetStoreSettings& settings) : settings_(settings) {
    readBanksFromDisk();
}

void DiskPresetLibrary::readBanksFromDisk() {
    banks_.clear();
    auto file = createFileIO(&settings_);
    const std::string sep = settings_.separator();
    for (int b = 0;; ++b) {
        BankEntry bank;
        std::string type;
        if (!readNameFile(*file, bankFolder(b) + sep + kBankNameFileName, bank.name, &type)) break;
        bank.factory = type == "FACTORY";
        for (int s = 0;; ++s) {
            SubBankEntry sub;
            if (!readNameFile(*file, subBankFolder(b, s) + sep + kSubBankNameFileName, sub.name, nullptr))
                break;
            for (int p = 0;; ++p) {
                PresetEntry preset{{}, b, s, p};
                if (!readNameFile(*file, presetFolder(b, s, p) + sep + kPresetNameFileName, preset.name,
                                  nullptr))
                    break;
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
    allBank_.subBanks.clear();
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
    std::lock_guard<std::mutex> guard(lock_);
    const BankEntry* b = bankAt(bank);
    return b ? static_cast<int>(b->subBanks.size()) : 0;
}

int DiskPresetLibrary::presetCountOf(int bank, int subBank) const {
    std::lock_guard<std::mutex> guard(lock_);
    const SubBankEntry* s = subBankAt(bank, subBank);
    return s ? static_cast<int>(s->presets.size()) : -1;
}

std::string DiskPresetLibrary::bankName(int bank) const {
    std::lock_guard<std::mutex> guard(lock_);
    const BankEntry* b = bankAt(bank);
    return b ? b->name : kNoSuchEntry;
}

std::string DiskPresetLibrary::subBankName(int bank, int subBank) const {
    std::lock_guard<std::mutex> guard(lock_);
    const SubBankEntry* s = subBankAt(bank, subBank);
    return s ? s->name : kNoSuchEntry;
}

std::string DiskPresetLibrary::presetNameOf(int bank, int subBank, int preset) const {
    std::lock_guard<std::mutex> guard(lock_);
    const SubBankEntry* s = subBankAt(bank, subBank);
    if (!s || !inRange(preset, s->presets.size())) return kNoSuchEntry;
    return s->presets[static_cast<std::size_t>(preset)].name;
}

bool DiskPresetLibrary::isBankNameTaken(const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (const BankEntry& bank : banks_) {
        if (bank.name == name) return true;
    }
    return false;
}

// The bank file becomes a new bank folder; a bank of a name already listed
// is renamed <name>0, <name>1, ... and the banks are read in again.
int DiskPresetLibrary::importBank(CCPFileIO& file) {
    std::lock_guard<std::mutex> guard(lock_);
    Bank imported(&settings_);
    if (const int result = imported.importBankFile(settings_.rootFolder(), &file); result != kFileOk)
        return result;
    const std::string name = uniqueName(imported.name(), banks_);
    if (name != imported.name()) {
        const std::string path = bankFolder(imported.index()) + settings_.separator() + kBankNameFileName;
        if (const int renamed = writeNameFile(path, name, false); renamed != kFileOk) return renamed;
    }
    readBanksFromDisk();
    return kFileOk;
}

std::string DiskPresetLibrary::presetFilePath(int bank, int subBank, int preset) const {
    std::lock_guard<std::mutex> guard(lock_);
    const SubBankEntry* s = subBankAt(bank, subBank);
    if (!s || !inRange(preset, s->presets.size())) return {};
    const PresetEntry& p = s->presets[static_cast<std::size_t>(preset)];
    return presetFolder(p.originBank, p.originSubBank, p.originPreset) + settings_.separator() +
           kPresetParameterFileName;
}

// ---- Saving ----

int DiskPresetLibrary::findBank(const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    for (std::size_t b = 0; b < banks_.size(); ++b)
        if (banks_[b].name == name) return static_cast<int>(b);
    return name == kAllBankName ? bankCount() : -1;
}

int DiskPresetLibrary::findSubBank(int bank, const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    const BankEntry* b = bankAt(bank);
    if (!b) return -1;
    for (std::size_t s = 0; s < b->subBanks.size(); ++s)
        if (b->subBanks[s].name == name) return static_cast<int>(s);
    return -1;
}

int DiskPresetLibrary::findPreset(int bank, int subBank, const std::string& name) const {
    std::lock_guard<std::mutex> guard(lock_);
    const SubBankEntry* s = subBankAt(bank, subBank);
    if (!s) return -1;
    for (std::size_t p = 0; p < s->presets.size(); ++p)
        if (s->presets[p].name == name) return static_cast<int>(p);
    return -1;
}

bool DiskPresetLibrary::mergedPresetOrigin(int bank, int subBank, int preset, int& originBank,
                                           int& originSubBank, int& originPreset) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (bank != bankCount()) return false;
    const SubBankEntry* s = subBankAt(bank, subBank);
    if (!s || !inRange(preset, s->presets.size())) return false;
    const PresetEntry& p = s->presets[static_cast<std::size_t>(preset)];
    originBank = p.originBank;
    originSubBank = p.originSubBank;
    originPreset = p.originPreset;
    return true;
}

DiskPresetLibrary::BankEntry* DiskPresetLibrary::realBankAt(int bank) {
    return inRange(bank, banks_.size()) ? &banks_[static_cast<std::size_t>(bank)] : nullptr;
}

DiskPresetLibrary::SubBankEntry* DiskPresetLibrary::realSubBankAt(int bank, int subBank) {
    BankEntry* b = realBankAt(bank);
    if (!b || !inRange(subBank, b->subBanks.size())) return nullptr;
    return &b->subBanks[static_cast<std::size_t>(subBank)];
}

std::string DiskPresetLibrary::bankFolder(int bank) const { return bankFolderPath(settings_, bank); }

std::string DiskPresetLibrary::subBankFolder(int bank, int subBank) const {
    return subBankFolderPath(settings_, bankFolder(bank), subBank);
}

std::string DiskPresetLibrary::presetFolder(int bank, int subBank, int preset) const {
    return presetFolderPath(settings_, bankFolder(bank), subBank, preset);
}

int DiskPresetLibrary::makeFolder(const std::string& parent, const std::string& name) const {
    auto file = createFileIO(&settings_);
    return file->createFolder(parent.c_str(), name.c_str()) == kFileOk ? kFileOk : kFileOpFailed;
}

// The name, " FACTORY" for a factory bank, and a zero byte.
int DiskPresetLibrary::writeNameFile(const std::string& path, const std::string& name, bool factory) const {
    auto file = createFileIO(&settings_);
    if (file->open(path.c_str(), "wb") != kFileOk) return kFileCannotOpen;
    std::string bytes = name + (factory ? " FACTORY" : "");
    bytes.push_back('\0');
    const int written = file->write(bytes.data(), 1, bytes.size());
    const int closed = file->close();
    return written != kFileOk ? written : closed;
}

int DiskPresetLibrary::writeEmptyFile(const std::string& path) const {
    auto file = createFileIO(&settings_);
    if (file->open(path.c_str(), "wb") != kFileOk) return kFileCannotOpen;
    return file->close();
}

int DiskPresetLibrary::addBank(std::string& bank, std::string& subBank, std::string& preset) {
    std::lock_guard<std::mutex> guard(lock_);
    BankEntry entry;
    entry.name = uniqueName(bank, banks_);
    const int index = bankCount();
    if (makeFolder(settings_.rootFolder(), "P" + std::to_string(index)) != kFileOk) return kFileOpFailed;
    if (const int r =
            writeNameFile(bankFolder(index) + settings_.separator() + kBankNameFileName, entry.name, false);
        r != kFileOk)
        return r;
    bank = entry.name;
    banks_.push_back(std::move(entry));
    const int result = addSubBankLocked(index, subBank, preset);
    buildAllBank();
    return result;
}

int DiskPresetLibrary::addSubBank(int bank, std::string& subBank, std::string& preset) {
    std::lock_guard<std::mutex> guard(lock_);
    const int result = addSubBankLocked(bank, subBank, preset);
    buildAllBank();
    return result;
}

int DiskPresetLibrary::addSubBankLocked(int bank, std::string& subBank, std::string& preset) {
    BankEntry* b = realBankAt(bank);
    if (!b) return kFileOpFailed;
    SubBankEntry entry;
    entry.name = uniqueName(subBank, b->subBanks);
    const int index = static_cast<int>(b->subBanks.size());
    if (makeFolder(bankFolder(bank), "B" + std::to_string(index)) != kFileOk) return kFileOpFailed;
    if (const int r = writeNameFile(subBankFolder(bank, index) + settings_.separator() + kSubBankNameFileName,
                                    entry.name, false);
        r != kFileOk)
        return r;
    subBank = entry.name;
    b->subBanks.push_back(std::move(entry));
    return addPresetLocked(bank, index, preset);
}

int DiskPresetLibrary::addPreset(int bank, int subBank, std::string& preset) {
    std::lock_guard<std::mutex> guard(lock_);
    const int result = addPresetLocked(bank, subBank, preset);
    buildAllBank();
    return result;
}

int DiskPresetLibrary::addPresetLocked(int bank, int subBank, std::string& preset) {
    SubBankEntry* s = realSubBankAt(bank, subBank);
    if (!s) return kFileOpFailed;
    const int index = static_cast<int>(s->presets.size());
    PresetEntry entry{uniqueName(preset, s->presets), bank, subBank, index};
    if (makeFolder(subBankFolder(bank, subBank), "I" + std::to_string(index)) != kFileOk)
        return kFileOpFailed;
    const std::string folder = presetFolder(bank, subBank, index) + settings_.separator();
    if (const int r = writeNameFile(folder + kPresetNameFileName, entry.name, false); r != kFileOk) return r;
    if (const int r = writeEmptyFile(folder + kPresetParameterFileName); r != kFileOk) return r;
    preset = entry.name;
    s->presets.push_back(std::move(entry));
    return kFileOk;
}

int DiskPresetLibrary::renameBank(int bank, const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    BankEntry* b = realBankAt(bank);
    if (!b) return kFileOpFailed;
    const std::string word = presetAttributeText(name);
    if (word == b->name) return kFileOk;
    const int r =
        writeNameFile(bankFolder(bank) + settings_.separator() + kBankNameFileName, word, b->factory);
    if (r == kFileOk) b->name = word;
    return r;
}

int DiskPresetLibrary::renameSubBank(int bank, int subBank, const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    SubBankEntry* s = realSubBankAt(bank, subBank);
    if (!s) return kFileOpFailed;
    const std::string word = presetAttributeText(name);
    if (word == s->name) return kFileOk;
    const int r = writeNameFile(subBankFolder(bank, subBank) + settings_.separator() + kSubBankNameFileName,
                                word, false);
    if (r == kFileOk) {
        s->name = word;
        buildAllBank();
    }
    return r;
}

int DiskPresetLibrary::renamePreset(int bank, int subBank, int preset, const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    SubBankEntry* s = realSubBankAt(bank, subBank);
    if (!s || !inRange(preset, s->presets.size())) return kFileOpFailed;
    PresetEntry& p = s->presets[static_cast<std::size_t>(preset)];
    const std::string word = presetAttributeText(name);
    if (word == p.name) return kFileOk;
    const int r = writeNameFile(
        presetFolder(bank, subBank, preset) + settings_.separator() + kPresetNameFileName, word, false);
    if (r == kFileOk) {
        p.name = word;
        buildAllBank();
    }
    return r;
}

std::unique_ptr<PresetLibrary> createPresetLibrary(const PresetStoreSettings& settings) {
    return std::make_unique<DiskPresetLibrary>(settings);
}

}  // namespace ostinar
