#pragma once

// The names directly in one library folder, as many as the folder holds: the
// buffers are sized to what the file layer counted, so no listing is cut
// short by a fixed table and no loop reads past what was listed.

#include <string>
#include <vector>

namespace ostinar {

class CCPFileIO;

enum class ListedKind { Files, Folders };

// Empty when the folder cannot be searched.
std::vector<std::string> listFolderEntries(CCPFileIO& file, const std::string& folder, ListedKind kind);

}  // namespace ostinar
