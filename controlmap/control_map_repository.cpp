#include "controlmap/control_map_repository.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>

#include "controlmap/configuration_ids.h"
#include "controlmap/configuration_name.h"
#include "controlmap/configurations_file.h"
#include "controlmap/xml_file.h"
#include "platform/folders/regular_file.h"
#include "presets/atomic_file.h"
#include "presets/file_result.h"
#include "presets/temporary_names.h"
#include "plugin/params/constants.h"

namespace ostinar {

namespace {

using RepositoryGuard = std::lock_guard<std::recursive_mutex>;

// What a file of the folder holds: nothing when there is none; false, with
// the reason in why, when it is there but cannot be read.
bool readFileBytes(const juce::File& file, std::optional<std::string>& bytes, std::string* why = nullptr) {
    bytes.reset();
    const std::filesystem::path path(file.getFullPathName().toStdString());
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (error) return false;
    FileBytes read = readRegularFile(path, kMaxXmlFileBytes);
    if (!read.bytes && why != nullptr) *why = "it " + describeRefusal(read.refusal, kMaxXmlFileBytes);
    bytes = std::move(read.bytes);
    return bytes.has_value();
}

void logSaveFailure(const juce::File& file, const char* why) {
    juce::Logger::writeToLog("Cannot save " + file.getFullPathName() + ": " + juce::String(why));
}

}  // namespace

class ControlMapRepository::FolderHold {
public:
    explicit FolderHold(ControlMapRepository& repository) : repository_(repository) {
        if (repository_.folderHolds_++ == 0) repository_.folderLock_.emplace(repository_.folderPath());
    }
    ~FolderHold() {
        if (--repository_.folderHolds_ == 0) repository_.folderLock_.reset();
    }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    bool held() const { return repository_.folderLock_ && repository_.folderLock_->held(); }

private:
    ControlMapRepository& repository_;
};

ControlMapRepository::~ControlMapRepository() {
    saveAll();
    RepositoryGuard guard(lock_);
    current_ = configurations_.end();
    configurations_.clear();
    unnamed_.reset();
}

void ControlMapRepository::setFolder(const juce::File& folder) {
    RepositoryGuard guard(lock_);
    if (folderSet_ || !folder.isDirectory()) return;
    folder_ = folder;
    const FolderHold hold(*this);
    removeAbandonedTemporaries(folderPath());
    scanFolder();
    folderSet_ = true;
}

std::filesystem::path ControlMapRepository::folderPath() const {
    return std::filesystem::path(folder_.getFullPathName().toStdString());
}

juce::File ControlMapRepository::getFolder() const {
    RepositoryGuard guard(lock_);
    return folder_;
}

juce::File ControlMapRepository::fileOf(const juce::String& name) const {
    return folder_.getChildFile(name + kConfigurationFileExtension);
}

void ControlMapRepository::scanFolder() {
    RepositoryGuard guard(lock_);
    // Held, no other process's save falls between a file's read and its
    // bytes' being remembered.
    const FolderHold hold(*this);
    configurations_.clear();
    unreadable_.clear();
    seen_.clear();
    loaded_.clear();
    changed_.clear();
    currentMoved_ = false;
    current_ = configurations_.end();
    // Sorted, so that which of two files with one id keeps it does not depend
    // on the order the file system lists them in.
    juce::Array<juce::File> files =
        folder_.findChildFiles(juce::File::findFiles, false, juce::String(controlMapFilePattern));
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    for (const juce::File& file : files) {
        if (!file.hasFileExtension("xml")) continue;
        const juce::String name = file.getFileNameWithoutExtension();
        ControlMap map(-1, {});
        std::string problem;
        std::optional<std::string> bytes;
        if (!readFileBytes(file, bytes, &problem) || !bytes) {
            if (problem.empty()) problem = "it cannot be opened";
        }
        if (!problem.empty() || !map.readControlMapFile(file, problem)) {
            // Never listed, so never written over or deleted, and its name
            // stays taken so that no new configuration is saved onto it.
            unreadable_.insert(name);
            reportUnreadable(file, problem);
            continue;
        }
        if (isIdTaken(map.getId())) {
            try {
                map.setId(nextFreeId());
            } catch (const ControlMapNoFreeId&) {
                // Listed with the id it shares rather than not at all.
            }
        }
        map.setName(name);
        try {
            add(name, map);
            // Read, not changed: written back only once a user changes it.
            changed_.erase(name);
            seen_[name] = *bytes;
            loaded_[name] = xmlFileText(*configurations_.at(name).toXml());
        } catch (const std::runtime_error&) {
            // A file whose name could not be written back is left alone.
        }
    }
    const juce::File properties = folder_.getChildFile(juce::String(configurationsFileName));
    std::string problem;
    const juce::String preferred =
        readConfigurationsProperty(properties, juce::String(defaultConfigurationKey), &problem);
    if (!problem.empty()) reportUnreadable(properties, problem);
    defaultSeen_ = preferred;
    current_ = configurations_.find(preferred);
    if (current_ == configurations_.end()) current_ = configurations_.begin();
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

int ControlMapRepository::nextFreeId() {
    RepositoryGuard guard(lock_);
    std::optional<int> id;
    for (const int released : releasedIds_)
        if (!isIdTaken(released)) {
            id = released;
            break;
        }
    if (id) {
        releasedIds_.erase(*id);
    } else if (folder_.isDirectory()) {
        const FolderHold hold(*this);
        if (!hold.held()) throw ControlMapNoFreeId();
        const std::set<int> onDisk = idsOnDisk();
        id = takeConfigurationId(folderPath(), [&](int candidate) {
            return isIdTaken(candidate) || onDisk.count(candidate) != 0;
        });
        if (!id) throw ControlMapNoFreeId();
    }
    if (!id) {
        id = 0;
        while (isIdTaken(*id)) ++*id;
    }
    reservedIds_.insert(*id);
    return *id;
}

std::set<int> ControlMapRepository::idsOnDisk() const {
    std::set<int> ids;
    for (const juce::File& file :
         folder_.findChildFiles(juce::File::findFiles, false, juce::String(controlMapFilePattern))) {
        if (!file.hasFileExtension("xml")) continue;
        ControlMap map(-1, {});
        std::string problem;
        if (map.readControlMapFile(file, problem) && map.getId() >= 0) ids.insert(map.getId());
    }
    return ids;
}

bool ControlMapRepository::writeBack(const juce::String& name, std::filesystem::path* withdrawn) {
    const juce::File file = fileOf(name);
    const auto kept = configurations_.find(name);
    std::optional<std::string> onDisk;
    if (!readFileBytes(file, onDisk)) {
        logSaveFailure(file, "it cannot be read, so it is left as it is");
        return false;
    }
    const auto seen = seen_.find(name);
    const bool removed = kept == configurations_.end();
    if (removed && !onDisk) {
        seen_.erase(name);  // gone already, as this process wanted
        return true;
    }
    const bool asSeen = seen == seen_.end() ? !onDisk : onDisk && *onDisk == seen->second;
    if (!asSeen) {
        logSaveFailure(file,
                       "another process changed it after this one read it; it is left as that "
                       "process left it and the change made here is dropped");
        return false;
    }
    const std::filesystem::path path(file.getFullPathName().toStdString());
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
    if (writeFileAtomically(path, text) != kFileOk) {
        logSaveFailure(file, "the disk refused the write; the file is left as it was");
        return false;
    }
    seen_[name] = text;
    loaded_[name] = text;
    return true;
}

bool ControlMapRepository::writeDefault() {
    if (!currentMoved_ || current_ == configurations_.end()) return true;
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
    if (!writeConfigurationsProperty(properties, key, current_->second.getName())) {
        logSaveFailure(properties, "the disk refused the write; the file is left as it was");
        return false;
    }
    defaultSeen_ = current_->second.getName();
    currentMoved_ = false;
    return true;
}

bool ControlMapRepository::saveToDisk(const juce::String& name) {
    RepositoryGuard guard(lock_);
    if (!folderSet_) return false;
    const FolderHold hold(*this);
    if (!hold.held()) {
        logSaveFailure(fileOf(name), "the control folder cannot be locked");
        return false;
    }
    if (!writeBack(name)) return false;
    changed_.erase(name);
    return configurations_.count(name) != 0;
}

void ControlMapRepository::saveAll() {
    RepositoryGuard guard(lock_);
    if (!folderSet_) return;
    const FolderHold hold(*this);
    if (!hold.held()) {
        juce::Logger::writeToLog("Cannot save the control maps in " + folder_.getFullPathName() +
                                 ": the folder cannot be locked");
        return;
    }
    // Instances change stored configurations in place too (a learned tie, a
    // range): whatever no longer reads as it was read or written is changed.
    for (const auto& [name, map] : configurations_) {
        const auto loaded = loaded_.find(name);
        if (loaded == loaded_.end() || xmlFileText(*map.toXml()) != loaded->second) changed_.insert(name);
    }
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
    releaseConfigurationIds(folderPath());
}

}  // namespace ostinar
