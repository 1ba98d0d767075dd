#pragma once
// The named control-map configurations every plug-in instance of the process
// shares. They live as "<name>.xml" files in the control folder, read once
// when the folder is set, and "configurations.props" there names the one new
// instances select ("default"). Changes stay in memory: the disk is written
// only when the repository is destroyed (when the last instance lets it go),
// so a process that never closes its instances leaves the folder as it was.
//
// Other processes share the folder. What this one writes back is only what
// its own users changed: each configuration added, saved, removed or edited
// in place (through an instance's pointer) here, each repair the scan made
// (a file that shared its id with another one listed before it takes a new
// one, a file whose map is called otherwise takes the file's name), and the
// default when removing the current configuration moved it. Each of
// those is checked under the folder's lock (control_folder_lock.h) against
// the file as this process last saw it: a file another process saved,
// deleted or made since is left as that process left it, and the change
// made here is dropped and logged. So a configuration one process saved or
// deleted is never undone by another's close. Every file is replaced by one
// atomic rename or deleted by one unlink, so a kill leaves each file as it
// was or as it was to become; temporaries of processes that died are taken
// away when the next process sets the folder.
//
// The folder's lock is waited for a bounded time, and never while the
// repository lock is held, which instances take while they hold the state
// lock that the audio and MIDI paths try. When another process keeps it past
// the wait, the scan reads the files without it and repairs no id, a write
// asked for before the close is left to the close, and the close writes
// with its file-by-file checks alone (all logged); likewise wherever the
// folder cannot be locked at all. Ids are handed out only under the lock.
//
// A "default" that names no file (its configuration was removed and the
// removing process ended before it could name another) selects the next
// configuration after that name, as the removal would have.
//
// Instances keep pointers into the stored configurations (get, current);
// such a pointer stays valid until its configuration is removed or the
// repository destroyed. A name that is not stored gets the unnamed
// configuration (id -1, empty name), never stored and never written.
//
// Every operation takes the repository lock. It may be taken while the
// control-map state lock is held, never the other way round; the map lock is
// taken inside it. The folder's lock is taken before it.

#include <juce_core/juce_core.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "controlmap/control_folder_files.h"
#include "controlmap/control_folder_lock.h"
#include "controlmap/control_map.h"
#include "controlmap/control_map_errors.h"

namespace ostinar {

class ControlMapRepository {
public:
    ControlMapRepository() = default;
    ControlMapRepository(const ControlMapRepository&) = delete;
    ControlMapRepository& operator=(const ControlMapRepository&) = delete;
    // Writes everything back (saveAll).
    virtual ~ControlMapRepository();

    // Accepts the first existing folder it is given, takes away the
    // temporaries dead processes left there and scans it; later calls and
    // folders that do not exist change nothing.
    void setFolder(const juce::File& folder);
    juce::File getFolder() const;
    // Reads every "*.xml" file of the folder and the default from
    // "configurations.props"; what was in memory is dropped. A file that
    // cannot be read is reported once, is not listed and keeps its name
    // taken; nothing ever writes, deletes or renames it.
    void scanFolder();

    // Stores a copy of map under name (the copy takes the name). Throws
    // ControlMapInvalidName for a name that cannot be a file of the folder
    // and ControlMapAlreadyExists (releasing the map's reserved id) for a
    // stored name or the name of a file the scan could not read; the
    // repository is then unchanged.
    void add(const juce::String& name, const ControlMap& map);
    // Forgets the configuration; its file goes at the final save (unless
    // another process saved it in the meantime). A removed
    // current configuration passes current to the next by name, or the first.
    // Throws ControlMapNotFound.
    void remove(const juce::String& name);
    // The stored configuration becomes a copy of map. Throws ControlMapNotFound.
    void save(const juce::String& name, const ControlMap& map);

    ControlMap* get(const juce::String& name);
    bool contains(const juce::String& name) const;
    // The name of the first configuration by name with that id; empty when none.
    juce::String nameOfId(int id) const;
    std::vector<juce::String> names() const;
    // The default configuration for new instances; null when there is none.
    ControlMap* current();
    // An id that no stored configuration has and that was not handed out
    // before: with a folder, one no process on that folder has handed out
    // (configuration_ids.h), so configurations made by two processes never
    // share an id; an id this process handed out and a failed add gave back
    // comes first. Without a folder, the smallest such id >= 0. It stays
    // reserved until a configuration takes it or an add with it fails.
    // Throws ControlMapNoFreeId when the folder cannot keep the id apart
    // from other processes' (it cannot be locked or take the reservation).
    int nextFreeId();

    // Writes the configuration's file now, as the final save would, and
    // answers whether the file on disk now holds it. False (logged) when the
    // write fails or another process changed the file since this one saw
    // it, and without a folder.
    bool saveToDisk(const juce::String& name);

protected:
    // The destruction's write-back of what changed here: each changed
    // configuration's file (written, or deleted when it was removed), then
    // the default. Nothing without a folder.
    void saveAll();

private:
    using Configurations = std::map<juce::String, ControlMap>;
    // Under the repository lock, with the folder's lock as hold has it.
    void scan(const ControlFolderLock& hold);
    // The scan's new ids for the files that share one with a file before them.
    void giveClashingFilesNewIds(const ControlFolderLock& hold, std::vector<ControlMap*>& clashing,
                                 const std::set<int>& listed, const std::set<int>& inFiles);
    bool isIdTaken(int id) const;
    std::optional<int> takeReleasedId();
    static void reportUnreadable(const juce::File& file, const std::string& problem);
    juce::File fileOf(const juce::String& name) const;
    std::filesystem::path folderPath() const;
    // Whether a file that now holds onDisk (null: no file) is as this
    // process last saw it, or holds just the repair its scan made.
    bool isAsSeen(const juce::String& name, const std::string* onDisk) const;
    // Writes or deletes the file of a changed name; a
    // deleted one is withdrawn to a temporary name, left there when withdrawn
    // is given. False (logged) when the file is left as it was.
    bool writeBack(const juce::String& name, std::filesystem::path* withdrawn = nullptr);
    // The default, when a removal here moved it; false (logged) when the
    // disk refused it.
    bool writeDefault();

    juce::File folder_;
    Configurations configurations_;
    Configurations::iterator current_ = configurations_.end();
    // The bytes of each file as this process last saw them on disk (read or
    // written); a name not here had no file then.
    std::map<juce::String, std::string> seen_;
    // The text each configuration would be written as, as it was read or
    // last written: one that differs at the end was changed in place.
    std::map<juce::String, std::string> loaded_;
    std::set<juce::String> changed_;     // added, saved, removed or repaired here since
    std::set<juce::String> repaired_;    // given a new id or name by the scan, not yet written
    juce::String defaultSeen_;           // "default" as the scan read it
    bool currentMoved_ = false;          // a removal here moved the current one
    std::set<juce::String> unreadable_;  // names of files the scan could not read
    std::set<int> reservedIds_;
    std::set<int> releasedIds_;  // handed out here, given back by a failed add
    MapFileIds fileIds_;         // the ids the folder's files hold
    mutable std::recursive_mutex lock_;
    std::mutex settingFolder_;  // one setFolder at a time, outside lock_
    bool folderSet_ = false;
    std::unique_ptr<ControlMap> unnamed_;
};

}  // namespace ostinar
