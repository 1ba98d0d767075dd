// The repair pass over "save": brings a damaged root into the library's
// shape so that discovery, which probes P0, P1, ... and stops at the first
// gap, finds every entry again. At each level it deletes what does not
// belong, gives an empty level its default entry and closes up the folder
// numbers. Folders are renamed by their real names, so "P01" or "P-1" reach
// their new numbers; a bare-number folder holding its level's name file is
// an entry caught between the two passes of a renumbering and is finished,
// not deleted. Deletes never follow a symbolic link (the file layer lists a
// link as a file and deletes the link itself).

#include "presets/file_io.h"
#include "presets/folder_listing.h"
#include "presets/library_paths.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace ostinar {

namespace {

// What one level of folders keeps and how its entries are made.
struct RepairLevel {
    std::vector<std::string_view> keptFiles;
    const char* fillFile;  // written when the folder holds no file
    const char* fillText;  // its content
    char childPrefix;      // the numbered folders inside
    const char* childNameFile;
};

const RepairLevel kRepairLevels[] = {
    {{"controlMidi", "presetCache.dat", "mapBackground.png"},
     "controlMidi",
     "",
     kBankFolderPrefix,
     kBankNameFileName},
    {{kBankNameFileName}, kBankNameFileName, "Default_Bank", kSubBankFolderPrefix, kSubBankNameFileName},
    {{kSubBankNameFileName},
     kSubBankNameFileName,
     "Default_SubBank",
     kPresetFolderPrefix,
     kPresetNameFileName},
};
constexpr const char* kDefaultPresetName = "Default_Preset";
constexpr std::string_view kPatchFilePrefix = "patch";

struct NumberedFolder {
    std::string name;
    int number;
    bool bare;
};

bool startsWithPatch(std::string_view name) {
    if (name.size() < kPatchFilePrefix.size()) return false;
    for (std::size_t i = 0; i < kPatchFilePrefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kPatchFilePrefix[i]) return false;
    return true;
}

class LevelRepair {
public:
    LevelRepair(const PresetStoreSettings& settings) : settings_(settings), file_(createFileIO(&settings)) {}

    // Repairs folder as a container of the given level (0 root, 1 bank,
    // 2 sub-bank); presets below them.
    void repair(const std::string& folder, int level) {
        if (file_->countFolders(folder.c_str()) < 0) return;
        if (level >= int(std::size(kRepairLevels))) return repairPreset(folder);
        const RepairLevel& rules = kRepairLevels[level];
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Files))
            if (std::find(rules.keptFiles.begin(), rules.keptFiles.end(), name) == rules.keptFiles.end())
                file_->deleteFile(path(folder, name).c_str());
        int count = closeUp(folder, rules.childPrefix, rules.childNameFile);
        // A level left with no entry gets its default one, also when it held only folders that
        // are none (counting its folders before those were deleted would leave a root without a
        // bank, or a bank without a sub-bank, which discovery drops or stops at).
        if (count == 0 &&
            file_->createFolder(folder.c_str(), numberedFolderName(rules.childPrefix, 0).c_str()) == kFileOk)
            count = 1;
        // Once the stray folders are gone (one may bear the name file's name), and whether the
        // level's own files are there, not whether any file is: a file the file layer cannot name
        // (a control character in its name) can be neither deleted nor taken for one.
        if (std::none_of(rules.keptFiles.begin(), rules.keptFiles.end(),
                         [&](std::string_view name) { return exists(path(folder, name)); }))
            writeFile(path(folder, rules.fillFile), rules.fillText);
        for (int k = 0; k < count; ++k)
            repair(path(folder, numberedFolderName(rules.childPrefix, k)), level + 1);
    }

private:
    std::string path(const std::string& folder, std::string_view name) const {
        return joinLibraryPath(settings_, folder, name);
    }

    void writeFile(const std::string& filePath, std::string_view text) {
        if (file_->open(filePath.c_str(), "wb") != kFileOk) return;
        if (!text.empty()) file_->write(text.data(), 1, text.size());
        file_->close();
    }

    bool exists(const std::string& filePath) {
        if (file_->open(filePath.c_str(), "rb") != kFileOk) return false;
        file_->close();
        return true;
    }

    void repairPreset(const std::string& folder) {
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Folders))
            file_->deleteFolder(path(folder, name).c_str());
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Files))
            if (name != kPresetNameFileName && name != kPresetParameterFileName && !startsWithPatch(name))
                file_->deleteFile(path(folder, name).c_str());
        // Each file is checked on its own: a "Patch" file beside one of them
        // must not pass for the missing one.
        if (!exists(path(folder, kPresetNameFileName)))
            writeFile(path(folder, kPresetNameFileName), kDefaultPresetName);
        if (!exists(path(folder, kPresetParameterFileName)))
            writeFile(path(folder, kPresetParameterFileName), "");
    }

    // Deletes the folders that are no entries of this level and renames the
    // others to prefix0, prefix1, ... in the order of their numbers. Returns
    // how many there are.
    int closeUp(const std::string& folder, char prefix, const char* nameFile) {
        std::vector<NumberedFolder> numbered;
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Folders)) {
            // A bank being imported is no entry yet and is not the repair's:
            // the import moves it into place or removes it.
            if (prefix == kBankFolderPrefix && name.rfind(kImportFolderPrefix, 0) == 0) continue;
            std::optional<int> number = looseNumberOfFolderName(name, prefix);
            bool bare = false;
            if (!number) {
                number = numberOfFolderName(name, 0);
                bare = number && exists(path(path(folder, name), nameFile));
                if (!bare) number.reset();
            }
            if (number)
                numbered.push_back({name, *number, bare});
            else
                file_->deleteFolder(path(folder, name).c_str());
        }
        std::stable_sort(numbered.begin(), numbered.end(),
                         [](const NumberedFolder& a, const NumberedFolder& b) {
                             return a.number != b.number ? a.number < b.number : a.name < b.name;
                         });
        // First pass: every folder not yet at its name goes to its bare
        // number; the bare leftovers first, so their names are free again
        // before others need them.
        std::vector<int> moved;
        for (bool bareTurn : {true, false})
            for (std::size_t k = 0; k < numbered.size(); ++k) {
                const NumberedFolder& entry = numbered[k];
                if (entry.bare != bareTurn) continue;
                const std::string target = numberedFolderName(prefix, int(k));
                const std::string bare = numberedFolderName(0, int(k));
                if (entry.name == target) continue;
                if (entry.name == bare ||
                    file_->renameChild(folder.c_str(), entry.name.c_str(), bare.c_str()) == kFileOk)
                    moved.push_back(int(k));
            }
        std::sort(moved.begin(), moved.end());
        for (int k : moved)
            file_->renameChild(folder.c_str(), numberedFolderName(0, k).c_str(),
                               numberedFolderName(prefix, k).c_str());
        return int(numbered.size());
    }

    const PresetStoreSettings& settings_;
    std::unique_ptr<CCPFileIO> file_;
};

}  // namespace

int PresetStore::scanAndRepairRoot() {
    ChangeScope scope(*this);
    LevelRepair(settings_).repair(settings_.rootFolder(), 0);
    markChanged();
    return kFileOk;
}

}  // namespace ostinar
