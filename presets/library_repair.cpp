// The repair pass over "save": brings a damaged root into the library's
// shape so that discovery, which probes P0, P1, ... and stops at the first
// gap, finds every entry again. At each level it deletes what does not
// belong, gives an empty level its default entry and closes up the folder
// numbers. Folders are renamed by their real names, so "P01" or "P-1" reach
// their new numbers; a bare-number folder holding its level's name file is
// an entry caught between the two passes of a renumbering and is finished,
// not deleted. Deletes never follow a symbolic link: a linked entry (a bank
// kept on another disk) is kept as it stands and nothing beneath it is
// deleted; a link that is no entry goes as a link, its target left alone.

#include "presets/file_io.h"
#include "presets/folder_listing.h"
#include "presets/library_paths.h"
#include "presets/library_recovery.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace ostinar {

namespace {

// What one level of folders keeps and what fills a folder left with none of
// its own files; the numbered entries inside are those of kLibraryLevels.
struct RepairLevel {
    std::vector<std::string_view> keptFiles;
    const char* fillFile;
    const char* fillText;
};

const RepairLevel kRepairLevels[] = {
    {{"controlMidi", "presetCache.dat", "mapBackground.png"}, "controlMidi", ""},
    {{kBankNameFileName}, kBankNameFileName, kLibraryLevels[0].defaultName},
    {{kSubBankNameFileName}, kSubBankNameFileName, kLibraryLevels[1].defaultName},
};
constexpr std::string_view kPatchFilePrefix = "patch";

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
        const int foldersBefore = file_->countFolders(folder.c_str());
        if (foldersBefore < 0) return;
        if (level >= int(std::size(kRepairLevels))) return repairPreset(folder);
        const RepairLevel& rules = kRepairLevels[level];
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Files))
            if (std::find(rules.keptFiles.begin(), rules.keptFiles.end(), name) == rules.keptFiles.end())
                file_->deleteFile(path(folder, name).c_str());
        const LibraryLevel& entries = kLibraryLevels[level];
        int count = closeUpEntries(*file_, settings_, folder, entries, StrayFolders::Delete);
        // A level that held no folder at all gets its default entry; one whose folders were all
        // strays is left empty, which hides nothing.
        if (foldersBefore == 0 &&
            file_->createFolder(folder.c_str(), numberedFolderName(entries.prefix, 0).c_str()) == kFileOk)
            count = 1;
        // Once the stray folders are gone (one may bear the name file's name), and whether the
        // level's own files are there, not whether any file is: a file the file layer cannot name
        // (a control character in its name) can be neither deleted nor taken for one.
        if (std::none_of(rules.keptFiles.begin(), rules.keptFiles.end(),
                         [&](std::string_view name) { return exists(path(folder, name)); }))
            writeFile(path(folder, rules.fillFile), rules.fillText);
        for (int k = 0; k < count; ++k) {
            const std::string entry = path(folder, numberedFolderName(entries.prefix, k));
            if (!file_->isLink(entry.c_str())) repair(entry, level + 1);
        }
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

    // A file that cannot be read (a named pipe, one over its cap) is
    // somebody's: it is left as it is, not filled in.
    bool exists(const std::string& filePath) { return !file_->isAbsent(filePath.c_str()); }

    void repairPreset(const std::string& folder) {
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Folders))
            file_->deleteFolder(path(folder, name).c_str());
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Files))
            if (name != kPresetNameFileName && name != kPresetParameterFileName && !startsWithPatch(name))
                file_->deleteFile(path(folder, name).c_str());
        // Each file is checked on its own: a "Patch" file beside one of them
        // must not pass for the missing one.
        if (!exists(path(folder, kPresetNameFileName)))
            writeFile(path(folder, kPresetNameFileName), kLibraryLevels[2].defaultName);
        if (!exists(path(folder, kPresetParameterFileName)))
            writeFile(path(folder, kPresetParameterFileName), "");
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
