#pragma once

// The one library of banks, sub-banks and presets of a process, shared by
// every plug-in instance (see shared_preset_store.h). The tree mirrors the
// folders under "save": each change touches the folders at once and then
// renumbers them so that folder numbers follow list positions. Bank number
// bankCount() names the merged "All" bank, which lists the sub-banks of all
// banks grouped by name (the same preset objects, not copies) wherever the
// store is read; changes need a real bank.
//
// The store is used from several threads at once (the editor changes it,
// host threads and the program-change path read it), so one lock guards the
// tree: readers get copies of names, never pointers into the tree, and
// listeners are told after the lock is released, on the changing thread.
//
// Several processes may keep stores on one library. Every change, and the
// scan it relies on, runs under the library lock of the data folder
// (library_lock.h); a store that finds the change stamp moved since it last
// held the lock reads its tree again from the folders before it acts, and
// then acts on the entries the caller named by the tree the caller saw,
// found again by name, not by numbers another process may have moved.
//
// The tree is loaded from the tree cache "kvbt.dat" or rebuilt from the
// folders (tree_cache.cpp); marker files coordinate several processes on one
// library (library_markers.cpp); a repair pass brings a damaged root into
// shape (library_repair.cpp).

#include "presets/bank.h"
#include "presets/chunk_stream.h"
#include "presets/library_lock.h"
#include "presets/numbered_folders.h"
#include "presets/preset_store_settings.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostinar {

class CCPFileIO;
class PresetTreeListener;

// Writes a preset's parameters into the open file: 0 or a failure.
using PresetFileWriter = std::function<int(CCPFileIO& file)>;

inline constexpr const char* kMergedBankName = "All";
inline constexpr const char* kNoEntryName = "Error";

class PresetStore {
public:
    // Loads the tree: after the session check, from the cache when one may
    // be trusted, else from the folders.
    explicit PresetStore(const PresetStoreSettings& settings);
    // Writes the cache from the folders and, for the only running instance,
    // the session marker.
    ~PresetStore();
    PresetStore(const PresetStore&) = delete;
    PresetStore& operator=(const PresetStore&) = delete;

    // ---- Listeners (not owned; one may be listed twice) ----
    void addListener(PresetTreeListener* listener);
    // Removes the first entry equal to it. Waits for a notification under
    // way, so a removed listener is never called afterwards.
    void removeListener(PresetTreeListener* listener);

    // ---- Reading ----
    int bankCount() const;
    int bankCountWithAll() const;
    // The bank, the merged bank for bankCount(), null otherwise. Its contents
    // change under other threads' feet: read through the store elsewhere.
    std::shared_ptr<Bank> bankAt(int b) const;
    // "All" for the merged bank, "Error" for a number that names nothing.
    std::string bankName(int b) const;
    // 0 for a bank out of range.
    int subBankCount(int b) const;
    // Merged bank: 0 for s out of range. -1 for b, or s of a real bank, out
    // of range.
    int presetCount(int b, int s) const;
    std::string subBankName(int b, int s) const;
    std::string presetName(int b, int s, int p) const;
    // Copies of the preset's attributes as (name, value), in order; none for a
    // position that names nothing.
    std::vector<std::pair<std::string, std::string>> presetAttributes(int b, int s, int p) const;
    // Where the preset at (b, s, p) of the merged bank really lives; false
    // for any other bank and for a position that names nothing.
    bool mergedPresetOrigin(int b, int s, int p, int& originBank, int& originSubBank,
                            int& originPreset) const;
    // False for the merged bank and numbers out of range.
    bool isBankUser(int b) const;
    // The first real bank of exactly that name, or -1.
    int indexOfBank(const std::string& name) const;
    // save\P<b>
    std::string bankFolderPath(int b) const;
    int instanceNumber() const { return instanceNumber_; }
    // The record the store was made with; banks it adopts point to it.
    const PresetStoreSettings& settings() const { return settings_; }

    // ---- Changing: 0, -1 for a number that names no real entry, or the
    // first failure of the disk (the list then agrees with the disk). A
    // failure leaves the library as it was; once a change stands on the disk
    // (its one publishing rename, or the name file replaced) it is reported
    // done, also when the renumbering behind it is refused: the entries then
    // keep the folders they have, which the next change puts in order. ----
    // New entries, named uniquely among their siblings; the texts receive
    // the names chosen (also when the add then fails, for the caller's report). With writeParameters the
    // (first) new preset's "Parametres" is written by it (into the open file; 0 or a failure) before the
    // entry is published, else that file is empty: when anything fails before the publishing, nothing is
    // added and the failure returned.
    int addBank(std::string& bankName, std::string& subBankName, std::string& presetName,
                const PresetFileWriter& writeParameters = {});
    int addSubBank(std::string& subBankName, std::string& presetName, int b,
                   const PresetFileWriter& writeParameters = {});
    int addPreset(std::string& presetName, int b, int s, const PresetFileWriter& writeParameters = {});
    int removeBank(int b);
    int removeSubBank(int b, int s);
    int removePreset(int b, int s, int p);
    // The new name as the one word it reads back as; not checked for being
    // free (callers ask first).
    int renameBank(const std::string& name, int b);
    int renameSubBank(const std::string& name, int b, int s);
    int renamePreset(const std::string& name, int b, int s, int p);
    // Adopts a ready bank at the end (nothing for null); with writeFolder its
    // folder P<bankCount> is written too, without it a bank that has a folder
    // number keeps it.
    void appendBank(std::unique_ptr<Bank> bank, bool writeFolder);
    // Adopts a bank read from a bank file (Bank::readBankFile) under one hold
    // of the tree lock: its folder at the first free number, a name no bank
    // has yet (uniqueName), its place in the list, so imports at the same
    // time neither share a folder nor a name. 0, or the folder's failure
    // with nothing adopted.
    int adoptImportedBank(std::unique_ptr<Bank> bank);
    int sortBanks();
    // Tells the listeners that the bank list changed (after an adoption).
    void notifyBanksChanged();
    void rebuildAllBank();
    // Preset::addAttributeLine on the preset at (b, s, p): 0 when taken,
    // kFileCannotOpen for a line without '=' or a position that names nothing.
    int addPresetAttributeLine(int b, int s, int p, std::string_view line);

    // save\P<b>\B<s>\I<p>\Parametres opened "wb" or "rt"; null when it cannot
    // be opened. The caller closes and destroys it.
    std::unique_ptr<CCPFileIO> openPresetFileForWrite(int b, int s, int p) const;
    std::unique_ptr<CCPFileIO> openPresetFileForRead(int b, int s, int p) const;

    // ---- Folder helpers ----
    // save\P<b> with "NomPreset" holding the name. 0 or the failure; nothing
    // is left behind after one.
    int writeBankFolder(const std::string& name, int b);
    // The rename forms: the name (" FACTORY" after a factory bank's) and one
    // zero byte, in the folder of the listed entry.
    int writeBankNameFile(const std::string& name, int b);
    int writeSubBankNameFile(const std::string& name, int b, int s);
    int writePresetNameFile(const std::string& name, int b, int s, int p);
    // Deletes the bank's sub-banks, its name file and its folder, stopping at
    // the first failure. -21 when b names no bank.
    int deleteBankFolders(int b);
    // Moves bank folders so that bank i lives in P<i>; a refused rename
    // undoes the moves and is returned, every index still naming its folder.
    int renumberBankFolders();

    // ---- Library folders (library_repair.cpp) ----
    // Brings "save" into the library's shape; touches only the disk.
    int scanAndRepairRoot();

    // ---- Tree cache (tree_cache.cpp) ----
    // Rewrites the cache from the folders; with makeTree the banks are made
    // and appended too. 0 or the first failure; a cache not written whole is
    // removed.
    int writeCache(bool makeTree);
    int readCache();
    // Appends the banks the open cache file lists. 0, -5 for no bank or an
    // empty level, or the first record's failure.
    int readCacheTree(CCPFileIO& file);

    // ---- Markers (library_markers.cpp) ----
    int runningInstanceCount() const;
    void checkSessionMarker();
    void writeSessionMarker();
    int writeChangeMarker(int n);
    bool hasChangeMarker(int n) const;
    void deleteChangeMarker(int n);
    int notifyOtherInstances();
    // Reloads the tree when another process asked for it.
    int pollForChanges();

    // ---- Holding the library for a caller's several steps ----
    // Between construction and destruction the caller has the library to
    // itself (other processes wait); the tree is read again first when
    // another process changed the library, so the caller finds its entries
    // again by name afterwards. Nested holds are free. Never on the audio
    // thread.
    class LibraryHold;

    // How often the tree was read again because another process had changed
    // the library: a caller whose hold moved it finds its entries by name.
    int reloadCount() const { return reloadCount_.load(); }
    // The name a bank of the tree before the last reload carries in the tree
    // read then, when another process renamed it: empty when it kept its
    // name, is gone, or cannot be told apart (renamed_banks.cpp).
    std::string renamedBankName(const std::string& oldName) const;

private:
    enum class Change { Banks, SubBanks, Presets };
    class ChangeScope;
    // An entry of the tree the caller saw, by its numbers in the tree now
    // held: the same numbers unless the hold read the tree again, then found
    // by the names; -1 for a level that names nothing any more.
    struct Place {
        int bank = -1;
        int subBank = -1;
        int preset = -1;
    };
    Place currentPlace(int b, int s = -1, int p = -1) const;
    void beginHold();
    void endHold();
    // The tree read again from the folders, the one it replaces kept for
    // currentPlace until the outermost hold ends.
    void reloadFromFolders();
    // The tree read again when the disk refused the renumbering behind a
    // change: the caller's numbers are those of the tree read, which has no
    // stale tree behind it. A disk that refused the renames may also have
    // refused undoing them, leaving folders at their bare numbers, which
    // the scan skips; the next hold reads the tree again after the recovery
    // has finished them.
    void rereadAfterRefusal();
    void markChanged() { changedUnderHold_ = true; }
    // Which banks of the tree replaced by a reload live on under another
    // name in the tree read; under treeMutex_.
    void noteRenamedBanks();
    void forgetStaleTree();

    std::shared_ptr<Bank> realBank(int b) const;
    std::shared_ptr<SubBank> realSubBank(int b, int s) const;
    std::shared_ptr<Bank> bankOrMerged(int b) const;
    // Null for a position that names nothing; the caller holds the tree lock.
    std::shared_ptr<Preset> presetAtLocked(int b, int s, int p) const;
    std::string folderOf(const Bank& bank) const;
    bool bankNameTaken(std::string_view name) const;
    std::string listedBankFolder(int b) const;
    NumberedFolders bankFolders() const;
    void notify(Change change) { pending_.push_back(change); }
    void deliver(const std::vector<Change>& changes);
    // The renumbering's result.
    int sortBanksInOrder();
    void mergeBanks();

    int addBankLocked(std::string& bankName, std::string& subBankName, std::string& presetName,
                      const PresetFileWriter& writeParameters);
    int addSubBankLocked(std::string& subBankName, std::string& presetName, int b,
                         const PresetFileWriter& writeParameters);
    int addPresetLocked(std::string& presetName, int b, int s, const PresetFileWriter& writeParameters);
    // Before a change's first step on the disk: a new change stamp, so that
    // whoever takes the library after this process died half way reads the
    // folders again, and puts right what it left, before acting.
    void startChange();
    std::unique_ptr<CCPFileIO> openPresetFile(int b, int s, int p, const char* mode) const;

    // tree_cache.cpp
    int writeCacheBank(int b, bool makeTree);
    // Each name file is read once: the entries found are the entries listed.
    void writeCacheSubBank(Bank* bank, const std::string& bankFolder, int s, const std::string& name);
    int writeCountRecord(const char* tag, int count);
    int writeTextRecord(const char* tag, std::string_view text);
    int readBankRecords();
    int readSubBankRecords(Bank& bank);
    int readTextRecord(std::string& out);
    int readCountRecord(int& out);
    void discardBanks();

    // library_markers.cpp
    std::string changeMarkerPath(int n) const;
    bool stampMovedElsewhere();

    // Order: holdMutex_, then the library lock, then treeMutex_. Readers take
    // treeMutex_ alone and never wait for another process.
    std::recursive_mutex holdMutex_;
    LibraryLock libraryLock_;
    int holdDepth_ = 0;              // under holdMutex_
    bool changedUnderHold_ = false;  // under holdMutex_
    bool changeStarted_ = false;     // under holdMutex_: startChange wrote its stamp
    bool loaded_ = false;            // under holdMutex_: the first tree has been read
    bool rereadDue_ = false;         // under holdMutex_: a refused renumbering may hide entries
    std::string seenStamp_;          // under holdMutex_
    std::atomic<int> reloadCount_{0};
    std::vector<std::shared_ptr<Bank>> staleBanks_;  // under treeMutex_, with staleAll_
    std::shared_ptr<Bank> staleAll_;
    std::vector<std::pair<std::string, std::string>> renamedBanks_;  // under treeMutex_: old, new
    mutable std::recursive_mutex treeMutex_;
    std::recursive_mutex listenerMutex_;
    std::vector<std::shared_ptr<Bank>> banks_;
    std::vector<PresetTreeListener*> listeners_;
    std::shared_ptr<Bank> allBank_;
    std::vector<Change> pending_;
    int instanceNumber_ = 1;
    std::array<char, 4> header_ = {'0', '0', '0', '0'};
    ChunkStream chunks_;
    bool cacheWritten_ = true;
    bool rebuildRequested_ = false;
    bool reloading_ = false;
    const PresetStoreSettings settings_;
};

}  // namespace ostinar
