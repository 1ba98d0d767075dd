#pragma once

// What a process that died in the middle of a library change leaves is put
// right by whoever next holds the library lock, before it reads the folders:
//
// - hidden work of the dead process goes: a temporary file it was saving
//   (".Parametres.tmp<pid>-<n>" and the like) and a folder it was building
//   or deleting (".P3.tmp<pid>-<n>", ".import-<pid>-<n>"). A change
//   publishes an entry by one rename and deletes one by renaming it hidden
//   first, so what is hidden was never, or is no longer, part of the library;
// - a renumbering cut short is finished: folders caught at their bare number
//   ("3") go on to their numbered name, and the numbers of each level are
//   closed up, so discovery, which probes 0, 1, 2, ... and stops at the first
//   gap, finds every entry;
// - a numbered folder without its name file (a repair cut short, or a
//   library an older build left half done) gets its level's default name, so
//   it no longer hides the entries behind it.
//
// Nothing else is touched: files and folders the library does not know stay
// where they are (the repair pass is the one that clears them).

#include <string>

namespace ostinar {

class CCPFileIO;
class PresetStoreSettings;

// The numbered level of entries inside a folder of the library.
struct LibraryLevel {
    char prefix;              // 'P', 'B' or 'I'
    const char* nameFile;     // "NomPreset", "NomBanque" or "NomInstrument"
    const char* defaultName;  // the name a repaired entry gets
};
// The levels under "save": banks, sub-banks, presets.
extern const LibraryLevel kLibraryLevels[3];

// How closeUpEntries takes the folders of a level that are no entries.
enum class StrayFolders {
    Keep,    // left alone; only the level's own numbered names count
    Delete,  // deleted; "P01" and "P-1" count as numbered (the repair pass)
};

// Renames the entries of level inside folder (numbered folders, and bare
// numbers holding the level's name file) to prefix0, prefix1, ... in the
// order of their numbers. Returns how many entries there are. Renames go
// through the bare numbers, which this pass also finishes, so a kill at any
// rename leaves folders the next pass takes up again. moved, when given, is
// set when a folder was renamed.
int closeUpEntries(CCPFileIO& file, const PresetStoreSettings& settings, const std::string& folder,
                   const LibraryLevel& level, StrayFolders strays, bool* moved = nullptr);

// Puts the library right as above. Runs under the library lock. True when it
// changed anything on the disk.
bool recoverLibrary(const PresetStoreSettings& settings);

}  // namespace ostinar
