#include "controlmap/control_map_repository.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "controlmap/configuration_ids.h"
#include "controlmap/configuration_name.h"
#include "controlmap/configurations_file.h"
#include "controlmap/xml_file.h"
#include "presets/atomic_file.h"
#include "presets/file_result.h"
#include "presets/temporary_names.h"
#include "plugin/params/constants.h"

namespace ostinar {

namespace {

using RepositoryGuard = std::lock_guard<std::recursive_mutex>;

std::filesystem::path pathOf(const juce::File& file) {
    return std::filesystem::path(file.getFullPathName().toStdString());
}

void logSaveFailure(const juce::File& file, const char* why) {
    juce::Logger::writeToLog("Cannot save " + file.getFullPathName() + ": " + juce::String(why));
}

// Why a hold of the folder is not had.
juce::String unheldReason(const ControlFolderLock& hold) {
    return hold.busy() ? "another process has held its lock too long" : "it cannot be locked";
}

// The folder's map files, sorted by name, so that which of two files with
// one id keeps it does not depend on the order the file system lists them in.
std::vector<std::filesystem::path> mapFilesOf(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        if (isMapFileName(it->path().filename().string()) && !it->is_directory(ignored))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return juce::String::fromUTF8(a.filename().c_str()) < juce::String::fromUTF8(b.filename().c_str());
    });
    return files;
}

}  // namespace

ControlMapRepository::~ControlMapRepository() {
    saveAll();
    RepositoryGuard guard(lock_);
    current_ = configurations_.end();
    configurations_.clear();
    unnamed_.reset();
}

void ControlMapRepository::setFolder(const juce::File& folder) {
    const std::lock_guard<std::mutex> setting(settingFolder_);
    {
        RepositoryGuard guard(lock_);
        if (folderSet_ || !folder.isDirectory()) return;
    }
    // Waited for before the repository lock is taken (see the top of the header).
    const ControlFolderLock hold(pathOf(folder));
    RepositoryGuard guard(lock_);
    folder_ = folder;
    if (hold.held())
        removeAbandonedTemporaries(folderPath());
    else
        juce::Logger::writeToLog("The control maps in " + folder.getFullPathName() +
                                 " are read without the "
                                 "folder's lock, since " +
                                 unheldReason(hold) +
                                 "; what changes here is written when the last instance closes");
    scan(hold);
    folderSet_ = true;
}

std::filesystem::path ControlMapRepository::folderPath() const { return pathOf(folder_); }

juce::File ControlMapRepository::getFolder() const {
    RepositoryGuard guard(lock_);
    return folder_;
}

juce::File ControlMapRepository::fileOf(const juce::String& name) const {
    return folder_.getChildFile(name + kConfigurationFileExtension);
}

void ControlMapRepository::scanFolder() {
    std::filesystem::path folder;
    {
        RepositoryGuard guard(lock_);
        folder = folderPath();
    }
    const ControlFolderLock hold(folder);
    RepositoryGuard guard(lock_);
    scan(hold);
}

void ControlMapRepository::scan(const ControlFolderLock& hold) {
    configurations_.clear();
    unreadable_.clear();
    seen_.clear();
    loaded_.clear();
    changed_.clear();
    repaired_.clear();
    fileIds_.clear();
    currentMoved_ = false;
    current_ = configurations_.end();
    struct Found {
        juce::String name;
        std::string bytes;
        ControlMap map{-1, {}};
    };
    // Every file is read once: its id is known from then on.
    std::vector<Found> found;
    std::set<int> inFiles;
    for (const std::filesystem::path& path : mapFilesOf(folderPath())) {
        const std::string fileName = path.filename().string();
        Found file{juce::String::fromUTF8(path.stem().c_str()), {}};
        std::string problem;
        std::optional<FileStamp> stamp;
        const FolderFileRead read = readFolderFile(path, file.bytes, stamp, problem);
        if (read == FolderFileRead::absent) continue;
        if (read == FolderFileRead::unreadable || !file.map.readControlMapBytes(file.bytes, problem)) {
            if (read == FolderFileRead::read) fileIds_.remember(fileName, stamp, std::nullopt);
            // Never listed, so never written over or deleted, and its name
            // stays taken so that no new configuration is saved onto it.
            unreadable_.insert(file.name);
            reportUnreadable(folder_.getChildFile(juce::String::fromUTF8(fileName.c_str())), problem);
            continue;
        }
        const int id = file.map.getId();
        fileIds_.remember(fileName, stamp, id >= 0 ? std::optional<int>(id) : std::nullopt);
        if (id >= 0) inFiles.insert(id);
        found.push_back(std::move(file));
    }
    // The first file listed with an id keeps it; each later one gets a new id.
    std::set<int> listed;
    std::vector<ControlMap*> clashing;
    for (Found& file : found) {
        const int id = file.map.getId();
        if (listed.count(id) != 0 || reservedIds_.count(id) != 0)
            clashing.push_back(&file.map);
        else
            listed.insert(id);
    }
    std::vector<int> before;
    before.reserve(found.size());
    for (const Found& file : found) before.push_back(file.map.getId());
    giveClashingFilesNewIds(hold, clashing, listed, inFiles);
    for (std::size_t i = 0; i < found.size(); ++i) {
        Found& file = found[i];
        const bool repaired = file.map.getName() != file.name || file.map.getId() != before[i];
        try {
            add(file.name, file.map);
        } catch (const std::runtime_error&) {
            continue;  // a file whose name could not be written back is left alone
        }
        seen_[file.name] = std::move(file.bytes);
        loaded_[file.name] = xmlFileText(*configurations_.at(file.name).toXml());
        // Read, not changed: written back only once a user changes it, or
        // when the scan had to mend it.
        if (repaired)
            repaired_.insert(file.name);
        else
            changed_.erase(file.name);
    }
    const juce::File properties = folder_.getChildFile(juce::String(configurationsFileName));
    std::string problem;
    const juce::String preferred =
        readConfigurationsProperty(properties, juce::String(defaultConfigurationKey), &problem);
    if (!problem.empty()) reportUnreadable(properties, problem);
    defaultSeen_ = preferred;
    current_ = configurations_.find(preferred);
    if (current_ == configurations_.end()) current_ = configurations_.upper_bound(preferred);
    if (current_ == configurations_.end()) current_ = configurations_.begin();
}

void ControlMapRepository::giveClashingFilesNewIds(const ControlFolderLock& hold,
                                                   std::vector<ControlMap*>& clashing,
                                                   const std::set<int>& listed,
                                                   const std::set<int>& inFiles) {
    if (clashing.empty()) return;
    std::vector<int> ids;
    // Only under the lock can an id be kept apart from other processes'.
    if (hold.held())
        ids = takeConfigurationIds(hold, folderPath(), clashing.size(), [&](int id) {
            return listed.count(id) != 0 || inFiles.count(id) != 0 || reservedIds_.count(id) != 0;
        });
    for (std::size_t i = 0; i < ids.size(); ++i) {
        clashing[i]->setId(ids[i]);
        reservedIds_.insert(ids[i]);
    }
    if (ids.size() < clashing.size())
        juce::Logger::writeToLog("Cannot give " + juce::String(clashing.size() - ids.size()) +
                                 " control maps in " + folder_.getFullPathName() +
                                 " an id of their own: they keep the id they share until a later start");
}

void ControlMapRepository::reportUnreadable(const juce::File& file, const std::string& problem) {
    juce::Logger::writeToLog("Cannot read " + file.getFullPathName() + ": " + juce::String(problem) +
                             "; it is left as it is");
}

bool ControlMapRepository::isIdTaken(int id) const {
    if (reservedIds_.count(id) != 0) return true;
    return std::any_of(configurations_.begin(), configurations_.end(),
                       [id](const auto& stored) { return stored.second.getId() == id; });
}

void ControlMapRepository::add(const juce::String& name, const ControlMap& map) {
    RepositoryGuard guard(lock_);
    // Any failed add releases the id it was given, as a successful one does.
    const bool handedOut = reservedIds_.erase(map.getId()) != 0;
    releasedIds_.erase(map.getId());
    const bool refused = !isStorableConfigurationName(name);
    if (refused || configurations_.count(name) != 0 || unreadable_.count(name) != 0) {
        // No other process has it: this one may hand it out again.
        if (handedOut) releasedIds_.insert(map.getId());
        if (refused) throw ControlMapInvalidName();
        throw ControlMapAlreadyExists();
    }
    // The stored name is the file name: the copy takes it whatever it was called.
    ControlMap& stored = configurations_.emplace(name, map).first->second;
    stored.setName(name);
    changed_.insert(name);
}

void ControlMapRepository::remove(const juce::String& name) {
    RepositoryGuard guard(lock_);
    const auto at = configurations_.find(name);
    if (at == configurations_.end())
        throw ControlMapNotFound("could not remove configuration, does not exists");
    changed_.insert(name);
    if (current_ == at) {
        currentMoved_ = true;
        current_ = std::next(at);
        if (current_ == configurations_.end()) current_ = configurations_.begin();
        if (current_ == at) current_ = configurations_.end();  // it was the only one
    }
    configurations_.erase(at);
}

void ControlMapRepository::save(const juce::String& name, const ControlMap& map) {
    RepositoryGuard guard(lock_);
    const auto at = configurations_.find(name);
    if (at == configurations_.end())
        throw ControlMapNotFound("could not save configuration, does not exists");
    if (&at->second != &map) {
        at->second = map;
        at->second.setName(name);
    }
    changed_.insert(name);
    reservedIds_.erase(map.getId());
}

ControlMap* ControlMapRepository::get(const juce::String& name) {
    RepositoryGuard guard(lock_);
    if (const auto at = configurations_.find(name); at != configurations_.end()) return &at->second;
    if (!unnamed_) unnamed_ = std::make_unique<ControlMap>(-1, juce::String());
    return unnamed_.get();
}

bool ControlMapRepository::contains(const juce::String& name) const {
    RepositoryGuard guard(lock_);
    return configurations_.count(name) != 0;
}

juce::String ControlMapRepository::nameOfId(int id) const {
    RepositoryGuard guard(lock_);
    for (const auto& [name, map] : configurations_)
        if (map.getId() == id) return name;
    return {};
}

std::vector<juce::String> ControlMapRepository::names() const {
    RepositoryGuard guard(lock_);
    std::vector<juce::String> all;
    all.reserve(configurations_.size());
    for (const auto& [name, map] : configurations_) all.push_back(map.getName());
    return all;
}

ControlMap* ControlMapRepository::current() {
    RepositoryGuard guard(lock_);
    return current_ == configurations_.end() ? nullptr : &current_->second;
}

std::optional<int> ControlMapRepository::takeReleasedId() {
    for (const int released : releasedIds_)
        if (!isIdTaken(released)) {
            releasedIds_.erase(released);
            reservedIds_.insert(released);
            return released;
        }
    return std::nullopt;
}

int ControlMapRepository::nextFreeId() {
    std::filesystem::path folder;
    {
        RepositoryGuard guard(lock_);
        if (const std::optional<int> id = takeReleasedId()) return *id;
        if (!folder_.isDirectory()) {
            int id = 0;
            while (isIdTaken(id)) ++id;
            reservedIds_.insert(id);
            return id;
        }
        folder = folderPath();
    }
    // Waited for before the repository lock is taken (see the top of the header).
    const ControlFolderLock hold(folder);
    RepositoryGuard guard(lock_);
    if (const std::optional<int> id = takeReleasedId()) return *id;
    if (!hold.held()) throw ControlMapNoFreeId();
    const std::set<int> inFiles = fileIds_.idsIn(folder);
    const std::vector<int> ids = takeConfigurationIds(
        hold, folder, 1, [&](int id) { return isIdTaken(id) || inFiles.count(id) != 0; });
    if (ids.empty()) throw ControlMapNoFreeId();
    reservedIds_.insert(ids.front());
    return ids.front();
}

bool ControlMapRepository::isAsSeen(const juce::String& name, const std::string* onDisk) const {
    const auto seen = seen_.find(name);
    if (seen == seen_.end()) return onDisk == nullptr;
    if (onDisk == nullptr) return false;
    if (*onDisk == seen->second) return true;
    // Another process wrote the very repair this one's scan made: nothing of
    // theirs is lost when this one's changes go over it.
    const auto loaded = loaded_.find(name);
    return repaired_.count(name) != 0 && loaded != loaded_.end() && *onDisk == loaded->second;
}

bool ControlMapRepository::writeBack(const juce::String& name, std::filesystem::path* withdrawn) {
    const juce::File file = fileOf(name);
    const std::filesystem::path path = pathOf(file);
    const auto kept = configurations_.find(name);
    std::string onDisk, problem;
    std::optional<FileStamp> stamp;
    const FolderFileRead read = readFolderFile(path, onDisk, stamp, problem);
    if (read == FolderFileRead::unreadable) {
        logSaveFailure(file, "it cannot be read, so it is left as it is");
        return false;
    }
    const bool there = read == FolderFileRead::read;
    const bool removed = kept == configurations_.end();
    if (removed && !there) {
        seen_.erase(name);  // gone already, as this process wanted
        return true;
    }
    if (!isAsSeen(name, there ? &onDisk : nullptr)) {
        logSaveFailure(file,
                       "another process changed it after this one read it; it is left as that "
                       "process left it and the change made here is dropped");
        return false;
    }
    if (removed) {
        // Withdrawn under a temporary name first, so that it can still come
        // back while the default moves on; a kill leaves the temporary to
        // the next start.
        const std::filesystem::path hidden = path.parent_path() / temporaryName(path.filename().string());
        if (::rename(path.c_str(), hidden.c_str()) != 0) {
            logSaveFailure(file, "it cannot be deleted");
            return false;
        }
        seen_.erase(name);
        if (withdrawn != nullptr)
            *withdrawn = hidden;
        else
            ::unlink(hidden.c_str());  // a temporary that stays goes at the next start
        return true;
    }
    const std::string text = xmlFileText(*kept->second.toXml());
    if ((!there || onDisk != text) && writeFileAtomically(path, text) != kFileOk) {
        logSaveFailure(file, "the disk refused the write; the file is left as it was");
        return false;
    }
    seen_[name] = text;
    loaded_[name] = text;
    repaired_.erase(name);
    return true;
}

bool ControlMapRepository::writeDefault() {
    if (!currentMoved_ || current_ == configurations_.end()) return true;
    // Never one whose file is not there (its write failed): the default
    // passes on to the next configuration that has one, as it would at the
    // next start.
    Configurations::iterator chosen = current_;
    while (seen_.count(chosen->first) == 0) {
        if (++chosen == configurations_.end()) chosen = configurations_.begin();
        if (chosen == current_) return true;  // none has: the key keeps its value
    }
    const juce::File properties = folder_.getChildFile(juce::String(configurationsFileName));
    const juce::String key(defaultConfigurationKey);
    std::string problem;
    const juce::String onDisk = readConfigurationsProperty(properties, key, &problem);
    if (!problem.empty()) {
        logSaveFailure(properties, "it cannot be read, so it is left as it is");
        return false;
    }
    // Another process's choice since the scan stands.
    if (onDisk != defaultSeen_) {
        logSaveFailure(properties, "another process changed the default after this one read it");
        return true;
    }
    if (!writeConfigurationsProperty(properties, key, chosen->second.getName())) {
        logSaveFailure(properties, "the disk refused the write; the file is left as it was");
        return false;
    }
    defaultSeen_ = chosen->second.getName();
    currentMoved_ = false;
    return true;
}

bool ControlMapRepository::saveToDisk(const juce::String& name) {
    std::filesystem::path folder;
    {
        RepositoryGuard guard(lock_);
        if (!folderSet_) return false;
        folder = folderPath();
    }
    const ControlFolderLock hold(folder);
    RepositoryGuard guard(lock_);
    // Where nothing can be locked, the file's own check is all there is.
    if (hold.busy()) {
        logSaveFailure(fileOf(name),
                       "another process has held the control folder's lock too long; it is "
                       "written when the last instance closes");
        return false;
    }
    if (!writeBack(name)) return false;
    changed_.erase(name);
    return configurations_.count(name) != 0;
}

void ControlMapRepository::saveAll() {
    std::filesystem::path folder;
    {
        RepositoryGuard guard(lock_);
        if (!folderSet_) return;
        folder = folderPath();
    }
    const ControlFolderLock hold(folder);
    RepositoryGuard guard(lock_);
    // The user's changes are not dropped for want of the lock: each file is
    // still written only when it holds what this process last saw there.
    if (!hold.held())
        juce::Logger::writeToLog("The control maps in " + folder_.getFullPathName() +
                                 " are written without the folder's lock, since " + unheldReason(hold));
    // Instances change stored configurations in place too (a learned tie, a
    // range): whatever no longer reads as it was read or written is changed.
    for (const auto& [name, map] : configurations_) {
        const auto loaded = loaded_.find(name);
        if (loaded == loaded_.end() || xmlFileText(*map.toXml()) != loaded->second) changed_.insert(name);
    }
    changed_.insert(repaired_.begin(), repaired_.end());
    // The default moves on only with the removal that moved it: its file is
    // withdrawn first and comes back when the default cannot be written.
    const bool defaultRemoved =
        currentMoved_ && configurations_.count(defaultSeen_) == 0 && changed_.count(defaultSeen_) != 0;
    std::filesystem::path withdrawn;
    bool defaultGone = !defaultRemoved;
    for (const juce::String& name : changed_) {
        if (defaultRemoved && name == defaultSeen_)
            defaultGone = writeBack(name, &withdrawn);
        else
            writeBack(name);
    }
    changed_.clear();
    if (defaultGone && !writeDefault() && !withdrawn.empty()) {
        if (::rename(withdrawn.c_str(), fileOf(defaultSeen_).getFullPathName().toRawUTF8()) != 0)
            logSaveFailure(fileOf(defaultSeen_), "it cannot be put back either");
        withdrawn.clear();
    }
    if (!withdrawn.empty()) ::unlink(withdrawn.c_str());
    // Without the lock the reservations stay until this process is gone:
    // another process may be reading them to hand out an id.
    if (hold.held()) releaseConfigurationIds(folder);
}

}  // namespace ostinar
