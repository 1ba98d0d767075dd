#pragma once

// A sub-bank: an ordered list of presets, kept in step with the preset
// folders I<p> of its folder B<s> when it is asked to touch them. Every
// operation that touches folders reports the file layer's code and leaves
// list and folders agreeing: an entry is listed only when its folder holds
// it, and a change the disk refused is read back from the disk.

#include "presets/numbered_entry_list.h"
#include "presets/preset.h"

#include <memory>
#include <string>

namespace ostinar {

class PresetStoreSettings;

class SubBank {
public:
    explicit SubBank(const PresetStoreSettings* settings) : settings_(settings) {}

    int presetCount() const { return presets_.count(); }
    // Null for a position outside the list.
    std::shared_ptr<Preset> presetAt(int i) const { return presets_.at(i); }
    int presetIndexOf(const char* name) const { return name ? presets_.indexOfName(name) : -1; }

    int setName(const char* name);
    const std::string& name() const { return name_; }
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    const PresetStoreSettings* settings() const { return settings_; }

    // Lists the preset at the end with the index of that position. With
    // writeFolder its folder I<index> under bankFolder\B<s> is written first
    // (the name as the single word it reads back as, and an empty parameter
    // file); when that fails nothing is listed, the partial folder is
    // removed and the failure returned. kFileCannotOpen for null.
    int addPreset(std::shared_ptr<Preset> preset, const std::string& bankFolder, int subBankNumber,
                  bool writeFolder);
    // Lists the preset without touching its index or any file (the merged
    // "All" bank).
    void appendPreset(std::shared_ptr<Preset> preset);
    // Deletes the preset's folder, then takes it out of the list (later
    // presets keep their folders until the next sort). When the deletion
    // fails the list is read back from the disk and the failure returned.
    // kFileCannotOpen for a position outside the list.
    int removePreset(const std::string& bankFolder, int subBankNumber, int position);
    // Orders by name and renames the preset folders to match; see
    // NumberedEntryList::sortAndRenumber.
    int sortPresets(const std::string& bankFolder, int subBankNumber);
    // Takes the presets out of the list without touching files.
    void clearPresets() { presets_.clear(); }
    // The list as the disk holds it (see NumberedEntryList::reread).
    void rereadPresets(const std::string& bankFolder, int subBankNumber);

    // The folder of preset p: I<p> with "NomInstrument" holding the name, an
    // empty "Parametres" and what contents writes (over it, when it writes
    // the parameters), published whole (writeEntryFolder). Refuses
    // (kFileOpFailed) a folder whose name file already holds an entry, so no
    // entry's data is overwritten.
    static int writePresetFolder(const PresetStoreSettings* settings, const std::string& name,
                                 const std::string& bankFolder, int subBankNumber, int presetNumber,
                                 const EntryContents& contents = {});
    // Takes the folder I<p> out of the library at once (withdrawFolder): 0,
    // or the failure with the folder untouched.
    static int deletePresetFiles(const PresetStoreSettings* settings, const std::string& bankFolder,
                                 int subBankNumber, int presetNumber);

private:
    NumberedFolders presetFolders(const std::string& bankFolder, int subBankNumber) const;

    NumberedEntryList<Preset> presets_;
    int index_ = -1;
    const PresetStoreSettings* settings_;  // not owned
    std::string name_ = "SubBank?";
};

}  // namespace ostinar
