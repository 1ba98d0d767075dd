#include "presets/library_recovery.h"

#include "presets/file_io.h"
#include "presets/folder_listing.h"
#include "presets/library_paths.h"
#include "presets/preset_store_settings.h"
#include "presets/temporary_names.h"

#include <algorithm>
#include <optional>

namespace ostinar {

const LibraryLevel kLibraryLevels[3] = {
    {kBankFolderPrefix, kBankNameFileName, "Default_Bank"},
    {kSubBankFolderPrefix, kSubBankNameFileName, "Default_SubBank"},
    {kPresetFolderPrefix, kPresetNameFileName, "Default_Preset"},
};

namespace {

struct NumberedFolder {
    std::string name;
    int number;
};

// Whether anything stands at path: a file that cannot be read (a named pipe,
// one over its cap) is somebody's, and never written over.
bool present(CCPFileIO& file, const std::string& path) { return !file.isAbsent(path.c_str()); }

// Whether a name file stands at path: anything present but a folder.
bool holdsNameFile(CCPFileIO& file, const std::string& path) {
    return present(file, path) && file.countFolders(path.c_str()) < 0;
}

bool writeText(CCPFileIO& file, const std::string& path, std::string_view text) {
    if (file.open(path.c_str(), "wb") != kFileOk) return false;
    if (!text.empty()) file.write(text.data(), 1, text.size());
    return file.close() == kFileOk;
}

class Recovery {
public:
    explicit Recovery(const PresetStoreSettings& settings)
        : settings_(settings), file_(createFileIO(&settings)) {}

    bool run() {
        removeLeftovers("", false);
        recoverLevel(settings_.rootFolder(), 0);
        return changed_;
    }

private:
    std::string path(const std::string& folder, std::string_view name) const {
        return folder.empty() ? std::string(name) : joinLibraryPath(settings_, folder, name);
    }

    // Takes away the temporaries whose process is gone. Folders are built and
    // deleted only under the library lock, which the caller holds, so a
    // hidden folder of this process is a leftover too (a delete the disk
    // refused half way); files are saved without the lock and may be a live
    // writer's of this process.
    void removeLeftovers(const std::string& folder, bool folders) {
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Files)) {
            if (isAbandonedTemporary(name) && file_->deleteFile(path(folder, name).c_str()) == kFileOk)
                changed_ = true;
        }
        if (!folders) return;
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Folders)) {
            std::optional<long> owner = temporaryOwner(name);
            const bool ours = owner.has_value();
            if (!owner) owner = importFolderOwner(name);
            if (!owner || !(ours || processIsGone(*owner))) continue;
            if (file_->deleteFolder(path(folder, name).c_str()) == kFileOk) changed_ = true;
        }
    }

    void recoverLevel(const std::string& folder, int depth) {
        if (file_->countFolders(folder.c_str()) < 0) return;
        removeLeftovers(folder, depth < int(std::size(kLibraryLevels)));
        if (depth >= int(std::size(kLibraryLevels))) return;
        const LibraryLevel& level = kLibraryLevels[depth];
        nameTheNameless(folder, level);
        const int count = closeUpEntries(*file_, settings_, folder, level, StrayFolders::Keep, &changed_);
        for (int k = 0; k < count; ++k)
            recoverLevel(path(folder, numberedFolderName(level.prefix, k)), depth + 1);
    }

    void nameTheNameless(const std::string& folder, const LibraryLevel& level) {
        for (const std::string& name : listFolderEntries(*file_, folder, ListedKind::Folders)) {
            // A linked entry's folder is the user's: nothing writes into it on its own.
            if (!numberOfFolderName(name, level.prefix) || file_->isLink(path(folder, name).c_str()))
                continue;
            const std::string namePath = path(path(folder, name), level.nameFile);
            if (!present(*file_, namePath) && writeText(*file_, namePath, level.defaultName)) changed_ = true;
        }
    }

    const PresetStoreSettings& settings_;
    std::unique_ptr<CCPFileIO> file_;
    bool changed_ = false;
};

}  // namespace

int closeUpEntries(CCPFileIO& file, const PresetStoreSettings& settings, const std::string& folder,
                   const LibraryLevel& level, StrayFolders strays, bool* moved) {
    const auto path = [&](std::string_view name) { return joinLibraryPath(settings, folder, name); };
    std::vector<NumberedFolder> entries;
    for (const std::string& name : listFolderEntries(file, folder, ListedKind::Folders)) {
        std::optional<int> number = strays == StrayFolders::Delete
                                        ? looseNumberOfFolderName(name, level.prefix)
                                        : numberOfFolderName(name, level.prefix);
        if (!number) {
            // A folder at its bare number is an entry caught half way through
            // a renumbering when it holds its name file (a folder of that
            // name is no name file: nothing of ours ever makes one).
            number = numberOfFolderName(name, 0);
            if (number && !holdsNameFile(file, joinLibraryPath(settings, path(name), level.nameFile)))
                number.reset();
        }
        if (number) {
            entries.push_back({name, *number});
            continue;
        }
        // A bank being imported is no entry yet and not the repair's: the
        // import moves it into place or removes it.
        const bool importing = level.prefix == kBankFolderPrefix && name.rfind(kImportFolderPrefix, 0) == 0;
        if (strays == StrayFolders::Delete && !importing) file.deleteFolder(path(name).c_str());
    }
    // By number; a bare number before the numbered name of the same number.
    std::stable_sort(entries.begin(), entries.end(), [](const NumberedFolder& a, const NumberedFolder& b) {
        return a.number != b.number ? a.number < b.number : a.name < b.name;
    });
    // Each entry goes to its place at once when that is free, else to its
    // bare number, which frees its old name for another entry; a name still
    // taken by an entry that has yet to move frees up once that one has
    // moved, so the pass repeats while it gets on. Every name on the way is
    // one this pass takes up again after a kill.
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            NumberedFolder& entry = entries[k];
            const std::string target = numberedFolderName(level.prefix, int(k));
            const std::string bare = numberedFolderName(0, int(k));
            if (entry.name == target) continue;
            if (file.renameChild(folder.c_str(), entry.name.c_str(), target.c_str()) == kFileOk)
                entry.name = target;
            else if (entry.name != bare &&
                     file.renameChild(folder.c_str(), entry.name.c_str(), bare.c_str()) == kFileOk)
                entry.name = bare;
            else
                continue;
            progress = true;
            if (moved != nullptr) *moved = true;
        }
    }
    return int(entries.size());
}

bool recoverLibrary(const PresetStoreSettings& settings) { return Recovery(settings).run(); }

}  // namespace ostinar
