#pragma once
// The preset parameter file "Parametres": a preset's whole sound as text.
//
//   Nom du fichier      : <bank>
//   Nom de la banque    : <sub-bank>
//   Nom de l'instrument : <preset>
//   @ATTR <name>=<value>            one per preset attribute
//   <INTERNAL_NAME> <value>         ids 0..798 in order, those with a name
//
// A cable's value is the internal name of the output jack plugged into it, or
// "None"; the fifteen ids 0, 23, ..., 322 take four lines each, one integer per
// byte of the value (value_scrambler.h); every other value is "%e" text with a
// three-digit exponent (5.000000e-001), whatever the process locale.
//
// The reader goes word by word through the file layer (words are runs of the
// bytes '!'..'z'), so it also takes the name/value word pairs of bank files.
// Files are untrusted: unknown keys, bad numbers, damaged or cut lines load
// what can be loaded and never more.

#include <string>
#include <string_view>
#include <vector>

#include "plugin/params/default_patch.h"
#include "plugin/params/internal_names.h"
#include "plugin/params/program_record.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"

namespace ostinar {

struct PresetAttributeText {
    std::string name;
    std::string value;
};

struct PresetFileHeader {
    std::string bankName;
    std::string subBankName;
    std::string presetName;
    std::vector<PresetAttributeText> attributes;
};

// Receives the "name=value" word of each "@ATTR" line (the plug-in passes the
// preset's attribute list).
class PresetAttributeSink {
public:
    virtual ~PresetAttributeSink() = default;
    // 0 when the word was taken; anything else (a word without "=") makes the
    // reader take the word as the first parameter key instead.
    virtual int addAttributeLine(std::string_view word) = 0;
};

// A header name as it goes on its line: control characters become blanks, so
// no name can start a line of its own.
std::string presetHeaderText(std::string_view name);

// Writes the whole file into an open file object. 0, or the first failed
// write's code (nothing is written after it).
int writePresetParameterFile(CCPFileIO& file, const PresetFileHeader& header, const ProgramRecord& record,
                             const CableConnections& cables);

// Opens relativePath for writing, writes and closes. The file layer writes a
// temporary file and renames it over the old one on a complete close, so the
// old file survives any failure. 0, kFileCannotOpen, or the failed write's or
// close's code.
int savePresetParameterFile(CCPFileIO& file, const char* relativePath, const PresetFileHeader& header,
                            const ProgramRecord& record, const CableConnections& cables);

// Parses an open file into the record by internal name (storeByInternalName):
// header lines, "#" lines and "@ATTR" lines before the first parameter line,
// then key/value pairs in any order; a later line for a key wins, keys that
// name no stored parameter are read and ignored. Returns the number of values
// stored, or kFileOpFailed when the file object has nothing open.
int readPresetParameterFile(CCPFileIO& file, ProgramRecord& record,
                            PresetAttributeSink* attributes = nullptr);

struct PresetLoadOptions {
    // Open the file and take nothing from it: the current sound is about to be
    // saved under this preset.
    bool keepCurrentSound = false;
    PresetAttributeSink* attributes = nullptr;
    RackSlotClear clearRackSlot;
};

// A preset load on a file the caller has opened: the default patch, then the
// file read over it (neither with keepCurrentSound); the file is closed.
// Returns 0; the caller re-sends ids 0..798.
int loadOpenedPresetParameterFile(CCPFileIO& file, ProgramRecord& record,
                                  const PresetLoadOptions& options = {});

// Opens relativePath for reading and loads it as above. When it cannot be
// opened the record is left exactly as it was and kFileCannotOpen returned:
// the caller re-sends nothing, and the sound and the state stay together.
int loadPresetParameterFile(CCPFileIO& file, const char* relativePath, ProgramRecord& record,
                            const PresetLoadOptions& options = {});

}  // namespace ostinar
