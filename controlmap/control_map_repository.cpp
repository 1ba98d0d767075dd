#include "controlmap/control_map_repository.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "controlmap/configuration_ids.h"
#include "controlmap/configuration_name.h"
#include "controlmap/configurations_file.h"
#include "plugin/params/constants.h"

namespace ostinar {

namespace {

using RepositoryGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace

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
    scanFolder();
    folderSet_ = true;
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
    configurations_.clear();
    unreadable_.clear();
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
        if (!map.readControlMapFile(file, problem)) {
            // Never listed, so never written over or deleted, and its name
            // stays taken so that no new configuration is saved onto it.
            unreadable_.insert(name);
            reportUnreadable(file, problem);
            continue;
        }
        if (isIdTaken(map.getId())) map.setId(nextFreeId());
        map.setName(name);
        try {
            add(name, map);
        } catch (const std::runtime_error&) {
            // A file whose name could not be written back is left alone.
        }
    }
    const juce::File properties = folder_.getChildFile(juce::String(configurationsFileName));
    std::string problem;
    const juce::String preferred =
        readConfigurationsProperty(properties, juce::String(defaultConfigurationKey), &problem);
    if (!problem.empty()) reportUnreadable(properties, problem);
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
}

void ControlMapRepository::remove(const juce::String& name) {
    RepositoryGuard guard(lock_);
    const auto at = configurations_.find(name);
    if (at == configurations_.end())
        throw ControlMapNotFound("could not remove configuration, does not exists");
    if (folderSet_) filesToDelete_.push_back(fileOf(name));
    if (current_ == at) {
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
        id = takeConfigurationId(std::filesystem::path(folder_.getFullPathName().toStdString()),
                                 [this](int candidate) { return isIdTaken(candidate); });
    }
    if (!id) {
        id = 0;
        while (isIdTaken(*id)) ++*id;
    }
    reservedIds_.insert(*id);
    return *id;
}

void ControlMapRepository::saveAll() {
    RepositoryGuard guard(lock_);
    if (!folderSet_) return;
    for (const juce::File& file : filesToDelete_)
        if (file.existsAsFile()) file.deleteFile();
    filesToDelete_.clear();
    for (auto& [name, map] : configurations_) map.saveToFile(fileOf(name));
    if (current_ != configurations_.end())
        writeConfigurationsProperty(folder_.getChildFile(juce::String(configurationsFileName)),
                                    juce::String(defaultConfigurationKey), current_->second.getName());
}

}  // namespace ostinar
