#pragma once
// VstInstPresetInterface: each plug-in instance's view of the process-wide
// preset library. It holds the current bank, sub-bank and preset as indices
// and as names, answers the toolbar's questions about the library, and
// renames, deletes, exports and imports. Selecting, loading and saving are
// left to the plug-in object.
//
// Every change of the library, by this instance or another one, reaches the
// interface as a notification on the changing thread; it then finds its
// selection again by its current names. The selection and the names belong
// to the instance's state lock: a notification from another thread that
// finds the lock taken leaves a mark, and the holder finds the selection
// again when it lets the lock go, so no notification is lost and none waits
// for an instance (which may itself be waiting for the library).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "presets/preset_tree_listener.h"

namespace ostinar {

class CCPFileIO;
class PresetStore;
class PresetStoreSettings;

// The position in the library: counts of the current level lists (banks
// include the merged "All" bank) and the selected indices.
struct PresetPosition {
    int32_t bankCount = 0;
    int32_t subBankCount = 0;
    int32_t presetCount = 0;
    int32_t bankIndex = 0;
    int32_t subBankIndex = 0;
    int32_t presetIndex = 0;
};

// Text buffers of the current and stored bank, sub-bank and preset names.
inline constexpr std::size_t kPresetNameBufferSize = 1024;

// The results of export and import.
inline constexpr int kPresetExportFailed = 1;

// What a rename did. A current entry renamed is followed by a save of the
// current sound into it; a refused save leaves the rename standing, so the
// two are told apart.
struct RenameResult {
    // 0: the entry has the new name; else the failure, and nothing changed.
    int renamed = 0;
    // The save that followed: 0 (also when none ran) or its failure.
    int saved = 0;
    bool saveRefused() const { return saved != 0; }
};

class VstInstPresetInterface : public PresetTreeListener {
public:
    // Joins (or makes) the shared store; notices come after followLibrary.
    VstInstPresetInterface();
    // Leaves the store; the last instance's leaving releases it.
    ~VstInstPresetInterface() override;

    // Change notices from other threads call into this object, so it is told
    // of them only once the whole instance is built, and no longer once its
    // teardown begins: the last constructor and the first destructor call these.
    void followLibrary();
    void stopFollowingLibrary();

    // ---- Notifications: the selection found again by name ----
    void banksChanged() override;
    void subBanksChanged() override;
    void presetsChanged() override;

    // Moves to a position (indices wrap into their lists) and loads that preset.
    virtual int selectPreset(int bank, int subBank, int preset) = 0;
    virtual int selectPresetIndex(int preset) = 0;
    virtual int selectSubBank(int subBank) = 0;
    // Writes the current sound into the selected preset (creating what is missing).
    virtual int32_t saveCurrentPreset() = 0;

    // ---- Reading ----
    int currentBankIndex();
    int currentSubBankIndex();
    int currentPresetIndex();
    // The bank, sub-bank and preset names of the sound the instance holds,
    // as its toolbar shows them: its current names, also when the library
    // lost that entry (another process deleted or renamed it, or a host's
    // project brought names the library lacks) and the position names
    // another entry; the entry at the position while no sound was taken.
    std::array<std::string, 3> heldNames();
    // Banks plus the merged "All" bank, which comes last.
    int bankCountWithAll() const;
    // 0 for a bank that does not exist.
    int subBankCountOf(int bank) const;
    // -1 when the bank or the sub-bank does not exist.
    int presetCountOf(int bank, int subBank) const;
    // False for factory banks, the merged bank and numbers out of range.
    bool isBankWritable(int bank) const;
    // "All" for the merged bank, "Error" for numbers that name nothing.
    std::string bankNameOf(int bank) const;
    std::string subBankNameOf(int bank, int subBank) const;
    std::string presetNameOf(int bank, int subBank, int preset) const;
    bool isBankNameTaken(const char* name) const;
    bool isSubBankNameTaken(const char* name, int bank) const;
    bool isPresetNameTaken(const char* name, int bank, int subBank) const;
    std::string rootFolder() const;
    std::string midiTemplatePath() const;

    // Changes and saves hold the library against other processes; the
    // numbers given are those of the tree the caller saw, and the entries
    // they name are found again by name when another process changed the
    // library meanwhile.

    // ---- Renaming: the entry takes the name. A current entry stays the
    // current one under it and the current preset is saved; any other entry
    // is only renamed, the current sound never goes into it. renamed is 0,
    // the store's failure (nothing else changes then), kPresetGone for an
    // entry the library no longer holds by the name the caller saw, or
    // kPresetNameTooLong for a name the name texts cannot hold; saved is the
    // save's result. Callers ask whether the name is free first. ----
    RenameResult renameBank(const char* name, int bank);
    RenameResult renameSubBank(const char* name, int bank, int subBank);
    RenameResult renamePreset(const char* name, int bank, int subBank, int preset);

    // ---- Deleting: a current entry gives way to the first one of its list,
    // otherwise the selection is found again by name. 0, kPresetGone, or the
    // store's failure (the selection is then found again by name). ----
    int deleteBank(int bank);
    int deleteSubBank(int bank, int subBank);
    int deletePreset(int bank, int subBank, int preset);

    // ---- Bank files: the current bank, sub-bank or preset into an open file.
    // 0, or kPresetExportFailed (null file, a failed write, or a bank or
    // sub-bank of the merged bank, which has no folder of its own). ----
    int exportBank(CCPFileIO* file);
    int exportSubBank(CCPFileIO* file);
    int exportPreset(CCPFileIO* file);
    // Reads a bank file into a new bank under a name no bank has yet
    // (<name>, <name>0, <name>1, ...; uniqueName). 0, or the import's
    // negative code.
    int importBank(CCPFileIO* file);

    // The old-style MIDI template opened for writing or reading; null when
    // it cannot be opened. The caller closes it.
    std::unique_ptr<CCPFileIO> openMidiTemplateForWrite();
    std::unique_ptr<CCPFileIO> openMidiTemplateForRead();
    // True when there is no template at all, rather than one that cannot be
    // opened now.
    bool midiTemplateIsAbsent();

    PresetStoreSettings& storeSettings() { return *settings; }
    const PresetStoreSettings& storeSettings() const { return *settings; }
    PresetStore& presetStore() const { return *store; }

    static constexpr int kPresetNameTooLong = -30;
    // The entry the caller named by the tree it saw is gone from the library
    // (another process deleted or renamed it): nothing was done.
    static constexpr int kPresetGone = -31;

protected:
    // Holds the instance's state lock. A writer's hold, when the outermost
    // hold lets go, finds again a selection marked by another thread's
    // notification. A reader's hold is for readers of what the selection
    // does not touch (the host's program calls, which some hosts make from
    // the audio callback): it leaves the search, with its tree lock and name
    // strings, to the next writer.
    class StateGuard {
    public:
        enum class Access { Write, Read };
        explicit StateGuard(VstInstPresetInterface& owner, Access access = Access::Write);
        ~StateGuard();
        StateGuard(const StateGuard&) = delete;
        StateGuard& operator=(const StateGuard&) = delete;

    private:
        VstInstPresetInterface& owner_;
    };

    // Each also refreshes the count of its level; an index stays when no
    // entry of the name exists. Callers hold the state lock.
    void resolveBankIndex(const char* name);
    void resolveSubBankIndex(const char* name);
    void resolvePresetIndex(const char* name);
    // All three by the current names, after following the current bank to
    // the name another process gave it.
    void resolveSelection();
    // The position names the entries of the current names (of the levels
    // given): false when the library lost one of them. Callers hold the
    // state lock.
    bool selectionNamed(bool subBank = true, bool preset = true) const;
    // Whether the entry at these numbers of the tree now held is the current
    // one (by name, at its level and above; -1 for a level not asked).
    bool isCurrentEntry(int bank, int subBank = -1, int preset = -1) const;
    // Logs that what was asked names nothing the library holds; kPresetGone.
    static int reportGone(const char* action);

    // The name into a name text; false (nothing copied) when it cannot hold it.
    static bool copyName(char* to, std::string_view name);

    std::unique_ptr<PresetStoreSettings> settings;
    PresetStore* store = nullptr;

    PresetPosition position;

    char currentBankName[kPresetNameBufferSize] = {};
    char currentSubBankName[kPresetNameBufferSize] = {};
    char currentPresetName[kPresetNameBufferSize] = {};
    char storedBankName[kPresetNameBufferSize] = {};
    char storedSubBankName[kPresetNameBufferSize] = {};
    char storedPresetName[kPresetNameBufferSize] = {};

    // Every writer of the instance's state beyond single values holds it.
    std::recursive_mutex stateLock;

private:
    int exportCurrent(CCPFileIO* file, int type);
    void followRenamedBank();
    // Finds the selection again unless another thread holds the state lock;
    // that thread does it when it lets go.
    void settleSelection();
    void selectionChanged();

    int stateDepth = 0;       // under stateLock
    bool writerHeld = false;  // under stateLock: a writer held it since the outermost hold began
    std::atomic<bool> selectionStale{false};
};

}  // namespace ostinar
