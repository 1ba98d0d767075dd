#include "presets/numbered_folders.h"

#include "presets/file_io.h"
#include "presets/folder_listing.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"
#include "presets/temporary_names.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

namespace ostinar {

namespace {

struct Move {
    int from;
    int to;
};

int renameInLevel(CCPFileIO& file, const NumberedFolders& level, const std::string& from,
                  const std::string& to) {
    return file.renameChild(level.parent.c_str(), from.c_str(), to.c_str());
}

std::string bareName(int number) { return numberedFolderName(0, number); }

// Puts moved folders back from their bare numbers, newest first; the first
// `named` moves had already reached their new names.
void undoMoves(CCPFileIO& file, const NumberedFolders& level, const std::vector<Move>& moves,
               std::size_t named) {
    for (std::size_t k = named; k-- > 0;)
        renameInLevel(file, level, level.folderName(moves[k].to), bareName(moves[k].to));
    for (std::size_t k = moves.size(); k-- > 0;)
        renameInLevel(file, level, bareName(moves[k].to), level.folderName(moves[k].from));
}

}  // namespace

std::string NumberedFolders::folderName(int number) const { return numberedFolderName(prefix, number); }

std::string NumberedFolders::folderPath(int number) const {
    return joinLibraryPath(*settings, parent, folderName(number));
}

std::string NumberedFolders::nameFilePath(int number) const {
    return joinLibraryPath(*settings, folderPath(number), nameFile);
}

int renumberFolders(const NumberedFolders& level, std::vector<int>& numbers) {
    auto file = createFileIO(level.settings);
    std::vector<Move> moves;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (numbers[i] == int(i)) continue;
        const int result = renameInLevel(*file, level, level.folderName(numbers[i]), bareName(int(i)));
        if (result != 0) {
            undoMoves(*file, level, moves, 0);
            return result;
        }
        moves.push_back({numbers[i], int(i)});
    }
    for (std::size_t k = 0; k < moves.size(); ++k) {
        const int result = renameInLevel(*file, level, bareName(moves[k].to), level.folderName(moves[k].to));
        if (result != 0) {
            undoMoves(*file, level, moves, k);
            return result;
        }
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = int(i);
    return 0;
}

std::vector<FolderEntry> readNumberedFolders(const NumberedFolders& level) {
    std::vector<FolderEntry> found;
    auto file = createFileIO(level.settings);
    for (const std::string& folder : listFolderEntries(*file, level.parent, ListedKind::Folders)) {
        const std::optional<int> number = numberOfFolderName(folder, level.prefix);
        if (!number) continue;
        std::string name;
        if (readNameFile(level.settings, level.nameFilePath(*number), name) != 0) continue;
        found.push_back({*number, std::move(name)});
    }
    std::sort(found.begin(), found.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.number < b.number; });
    return found;
}

std::vector<std::string> readNamesInARow(const NumberedFolders& level) {
    auto file = createFileIO(level.settings);
    std::vector<std::string> names;
    std::string name;
    while (names.size() < std::size_t(INT_MAX) &&
           file->open(level.nameFilePath(int(names.size())).c_str(), "rb") == 0) {
        file->readWordText(name);
        file->close();
        names.push_back(name);
    }
    return names;
}

int countNumberedFolders(const NumberedFolders& level) {
    auto file = createFileIO(level.settings);
    int count = 0;
    while (count < INT_MAX && file->open(level.nameFilePath(count).c_str(), "rb") == 0) {
        file->close();
        ++count;
    }
    return count;
}

int readNameFile(const PresetStoreSettings* settings, const std::string& path, std::string& name) {
    auto file = createFileIO(settings);
    if (file->open(path.c_str(), "rb") != 0) return kFileCannotOpen;
    file->readWordText(name);
    file->close();
    return 0;
}

int writeNameFile(const PresetStoreSettings* settings, const std::string& path, const std::string& name) {
    auto file = createFileIO(settings);
    if (file->open(path.c_str(), "w") != 0) return kFileCannotOpen;
    const std::string word = presetAttributeText(name);
    const int written = word.empty() ? 0 : file->write(word.data(), 1, word.size());
    const int closed = file->close();
    return written != 0 ? written : closed;
}

int writeTerminatedNameFile(const PresetStoreSettings* settings, const std::string& path,
                            const std::string& text) {
    auto file = createFileIO(settings);
    if (file->open(path.c_str(), "wb") != 0) return kFileCannotOpen;
    const int written = file->write(text.c_str(), 1, text.size() + 1);
    const int closed = file->close();
    return written != 0 ? written : closed;
}

bool folderExists(const PresetStoreSettings* settings, const std::string& path) {
    auto file = createFileIO(settings);
    return file->countFolders(path.c_str()) >= 0;
}

namespace {

int writeEntryFiles(const PresetStoreSettings* settings, CCPFileIO& file, const std::string& folder,
                    const char* nameFile, const std::string& name, const char* emptyFile,
                    const EntryContents& contents) {
    int result = writeNameFile(settings, joinLibraryPath(*settings, folder, nameFile), name);
    if (result == 0 && emptyFile != nullptr) {
        const std::string emptyPath = joinLibraryPath(*settings, folder, emptyFile);
        result = file.open(emptyPath.c_str(), "w") == 0 ? file.close() : kFileCannotOpen;
    }
    if (result == 0 && contents) result = contents(folder);
    return result;
}

}  // namespace

int writeEntryFolder(const PresetStoreSettings* settings, const std::string& parent,
                     const std::string& folderName, const char* nameFile, const std::string& name,
                     const char* emptyFile, const EntryContents& contents) {
    const std::string folder = joinLibraryPath(*settings, parent, folderName);
    const std::string namePath = joinLibraryPath(*settings, folder, nameFile);
    std::string existing;
    if (readNameFile(settings, namePath, existing) == 0) return kFileOpFailed;
    auto file = createFileIO(settings);
    if (folderExists(settings, folder)) {
        const int result = writeEntryFiles(settings, *file, folder, nameFile, name, emptyFile, contents);
        if (result != 0) file->deleteFile(namePath.c_str());
        return result;
    }
    const std::string hidden = temporaryName(folderName);
    const int created = file->createFolder(parent.c_str(), hidden.c_str());
    if (created != 0) return created;
    const std::string hiddenPath = joinLibraryPath(*settings, parent, hidden);
    int result = writeEntryFiles(settings, *file, hiddenPath, nameFile, name, emptyFile, contents);
    if (result == 0) result = file->renameChild(parent.c_str(), hidden.c_str(), folderName.c_str());
    if (result != 0) file->deleteFolder(hiddenPath.c_str());
    return result;
}

int withdrawFolder(const PresetStoreSettings* settings, const std::string& parent,
                   const std::string& folderName) {
    auto file = createFileIO(settings);
    const std::string hidden = temporaryName(folderName);
    const int moved = file->renameChild(parent.c_str(), folderName.c_str(), hidden.c_str());
    if (moved != 0) return moved;
    file->deleteFolder(joinLibraryPath(*settings, parent, hidden).c_str());
    return 0;
}

}  // namespace ostinar
