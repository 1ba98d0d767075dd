#pragma once

// A bank: an ordered list of sub-banks with its folder P<b>, and the bank
// file that carries a bank, a sub-bank or one preset between installations
// (bank_export.cpp, bank_import.cpp). As with SubBank, every operation that
// touches folders reports the file layer's code and leaves list and folders
// agreeing.

#include "presets/chunk_stream.h"
#include "presets/numbered_entry_list.h"
#include "presets/sub_bank.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace ostinar {

class CCPFileIO;
class PresetStoreSettings;

// Export types: the whole bank, one sub-bank, one preset in its sub-bank.
enum BankExportType : int { kExportBank = 0, kExportSubBank = 1, kExportPreset = 2 };

inline constexpr const char* kImportFailedTitle = "Import failed";
inline constexpr const char* kImportFailedMessage = "Your file seems to be corrupted !";

class Bank {
public:
    using Header = std::array<char, 4>;

    explicit Bank(const PresetStoreSettings* settings) : settings_(settings) {}
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;

    int subBankCount() const { return subBanks_.count(); }
    // Null for a position outside the list.
    std::shared_ptr<SubBank> subBankAt(int i) const { return subBanks_.at(i); }
    int subBankIndexOf(const char* name) const { return name ? subBanks_.indexOfName(name) : -1; }

    int setName(const char* name);
    const std::string& name() const { return name_; }
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    bool isUser() const { return user_; }
    void setUser(bool user) { user_ = user; }
    const Header& header() const { return header_; }

    // As SubBank::addPreset, one level up: with writeFolder the folder B<s>
    // and its "NomBanque" are written first, and a failure lists nothing.
    int addSubBank(std::shared_ptr<SubBank> subBank, const std::string& bankFolder, bool writeFolder);
    // Deletes the sub-bank's folder with its presets, then takes it out of
    // the list. When a deletion fails the list is read back from the disk
    // and the failure returned. kFileCannotOpen for a position outside it.
    int removeSubBank(const std::string& bankFolder, int position);
    int sortSubBanks(const std::string& bankFolder);
    // Empties the list without touching files (the merged "All" bank).
    int clearSubBanks();
    // The sub-banks, each with its presets, as the disk holds them.
    void rereadSubBanks(const std::string& bankFolder);

    // B<s> with its "NomBanque" and what contents writes, published whole
    // (writeEntryFolder).
    static int writeSubBankFolder(const PresetStoreSettings* settings, const std::string& name,
                                  const std::string& bankFolder, int subBankNumber,
                                  const EntryContents& contents = {});
    // Takes the folder of the sub-bank at position s, with its presets, out
    // of the library at once (withdrawFolder): 0, or the failure with the
    // folder untouched.
    int deleteSubBankFiles(const std::string& bankFolder, int s);

    // The smallest n whose save\P<n>\NomPreset cannot be read.
    static int firstFreeBankFolder(const PresetStoreSettings* settings);
    // How many of B0, B1, ... (I0, I1, ... under B<s>) in a row hold their
    // name file.
    static int countSubBankFolders(const PresetStoreSettings* settings, const std::string& bankFolder);
    static int countPresetFolders(const PresetStoreSettings* settings, const std::string& bankFolder, int s);

    // ---- Bank files ----
    // Reads the bank folder root\P<b> (whole, sub-bank s, or preset p of
    // sub-bank s) into this fresh bank and writes it to out as a bank file.
    // 0 (also for an unknown type, nothing written) or the first failure.
    int exportFromFolder(CCPFileIO* out, int type, const std::string& root, int bankNumber, int subBankNumber,
                         int presetNumber);
    // The records of the bank in memory through the attached chunk stream,
    // stopping at the first failed record (a name or value longer than a
    // record holds fails). 0, kFileCannotOpen for a missing entry, or the
    // record's code.
    int writeBankFile();
    // Reads a bank file into this fresh bank and writes it as a new bank
    // folder. 0 or the first failure; nothing is left on disk after one.
    int importBankFile(const std::string& rootFolder, CCPFileIO* in);
    // Only the reading: the bank file into this fresh bank, nothing written.
    int readBankFile(CCPFileIO* in);
    // The bank as a new folder P<n> at the first free number, which appears
    // whole or not at all, its name file in the given form (Terminated: as a
    // bank import leaves it once the bank has the name it keeps). 0, or
    // kFileCannotOpen with nothing left behind. The caller holds the library
    // (PresetStore::ChangeScope).
    enum class NameFileForm { Plain, Terminated };
    int writeToFolders(NameFileForm form = NameFileForm::Plain);
    // Deletes the hidden import folders of "save": only with the library held.
    static void removeDeadImportFolders(const PresetStoreSettings* settings);

private:
    NumberedFolders subBankFolders(const std::string& bankFolder) const;
    // A sub-bank found on disk in B<number>, with its presets (its name and
    // index are set by the caller's re-read).
    std::shared_ptr<SubBank> subBankFromDisk(const std::string& bankFolder, int number) const;

    int readFromFolder(const std::string& bankFolder, int type, int subBankNumber, int presetNumber);
    // Every preset of sub-bank s, or only the one given.
    int readSubBankFromFolder(SubBank& subBank, const std::string& bankFolder, int s,
                              std::optional<int> onlyPreset);
    int readPresetFromFolder(Preset& preset, const std::string& bankFolder, int s, int p);
    int writeRecord(const char* tag, std::string_view data);
    int writeCountRecord(const char* tag, int count);

    int readRecordText(const char* tag, std::string& out);
    int readRecordCount(const char* tag, int& out);
    int readSubBankRecords(int count);
    int readPresetRecords(SubBank& subBank, int count);
    int readParameterRecords(Preset& preset, int count);
    // The name file and the sub-banks with their presets into bankFolder.
    int writeContentsTo(const std::string& bankFolder, NameFileForm form);
    int writeSubBankToFolders(SubBank& subBank, const std::string& bankFolder);
    int writePresetToFolders(Preset& preset, const std::string& bankFolder, int s);

    NumberedEntryList<SubBank> subBanks_;
    Header header_ = {'0', '0', '0', '0'};
    ChunkStream chunks_;
    int index_ = -1;
    bool user_ = true;
    const PresetStoreSettings* settings_;  // not owned
    std::string name_ = "Bank?";
};

}  // namespace ostinar
