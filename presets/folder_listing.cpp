/*
 * Lists a folder in two passes: the first counts its entries, the second fills one fixed-size
 * buffer per counted entry, and the filled buffers become strings.
 */
#include "presets/folder_listing.h"

#include "presets/file_io.h"

#include <algorithm>
#include <array>

namespace ostinar {

std::vector<std::string> listFolderEntries(CCPFileIO& file, const std::string& folder, ListedKind kind) {
    const bool files = kind == ListedKind::Files;
    const int count = files ? file.countFiles(folder.c_str()) : file.countFolders(folder.c_str());
    std::vector<std::string> names;
    if (count <= 0) return names;
    std::vector<std::array<char, kListNameSize>> buffers(static_cast<std::size_t>(count));
    std::vector<char*> pointers;
    for (auto& buffer : buffers) pointers.push_back(buffer.data());
    const int listed = files ? file.listFiles(folder.c_str(), count, pointers.data())
                             : file.listFolders(folder.c_str(), count, pointers.data());
    // The folder may have grown between counting and listing.
    const int usable = std::min(listed, count);
    // With 3 counted and 5 found, the first 3 names are returned; a negative result from the
    // second pass runs no iteration and gives an empty list.
    for (int k = 0; k < usable; ++k) names.emplace_back(pointers[std::size_t(k)]);
    return names;
}

}  // namespace ostinar
