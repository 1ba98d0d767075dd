#include "presets/preferences.h"

#include "platform/folders/regular_file.h"
#include "presets/atomic_file.h"
#include "presets/data_folder.h"
#include "presets/file_result.h"
#include "presets/preference_lines.h"
#include "presets/bounded_lock.h"
#include "presets/preset_store_settings.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ostinar {

namespace {

// How long a save waits for another process's save of the file; past it the
// file is read and written without the lock, still merged.
constexpr std::chrono::milliseconds kPreferencesPatienceMs{2000};

void logSaveFailure() { juce::Logger::writeToLog("Cannot save preferences file"); }

std::filesystem::path toPath(const juce::File& file) {
    return std::filesystem::path(file.getFullPathName().toStdString());
}

// The file's pairs; nullopt when it cannot be read or is damaged beyond the caps.
std::optional<std::vector<PreferencePair>> readPreferencesFile(const juce::File& file) {
    const FileBytes read = readRegularFile(toPath(file), kMaxPreferencesFileBytes);
    if (!read.bytes) {
        juce::Logger::writeToLog("Cannot read " + file.getFullPathName() + ": it " +
                                 describeRefusal(read.refusal, kMaxPreferencesFileBytes));
        return std::nullopt;
    }
    return distinctPreferencePairs(read.bytes->data(), read.bytes->size(), kMaxPreferenceKeys);
}

}  // namespace

jucePreferencesManagerImplementation::jucePreferencesManagerImplementation() : juce::PropertySet(true) {}

jucePreferencesManagerImplementation::~jucePreferencesManagerImplementation() {
    {
        std::lock_guard<std::mutex> guard(timerMutex_);
        timerStopping_ = true;
    }
    timerWake_.notify_all();
    if (timerThread_.joinable()) timerThread_.join();
    if (!saveIfNeeded()) logSaveFailure();
}

void jucePreferencesManagerImplementation::loadFromFile(juce::File file) {
    // Taken although loading is no change: another instance's editor may read
    // the set while this instance is being constructed.
    const juce::ScopedLock lock(getLock());
    file_ = file;
    fileUnreadable_ = false;
    if (file == juce::File()) return;
    if (!file.exists()) file.create();  // makes the folder too; a failure shows as an unreadable file
    if (!file.existsAsFile()) return;

    const std::optional<std::vector<PreferencePair>> pairs = readPreferencesFile(file);
    if (!pairs) {
        fileUnreadable_ = true;
        return;
    }
    juce::StringPairArray& properties = getAllProperties();
    // Straight into the pairs, past setValue: loading schedules no save. Each
    // key once, so this costs the few keys of the file, not its lines.
    for (const PreferencePair& pair : *pairs) properties.set(pair.key, pair.value);
    base_ = *pairs;
}

juce::String jucePreferencesManagerImplementation::getValueWithDefault(juce::StringRef key,
                                                                       const juce::String& defaultValue) {
    const juce::ScopedLock lock(getLock());
    if (!containsKey(key)) setValue(key, defaultValue);
    return getValue(key, defaultValue);
}

std::vector<PreferencePair> jucePreferencesManagerImplementation::currentPairs() {
    const juce::StringPairArray& properties = getAllProperties();
    std::vector<PreferencePair> pairs;
    pairs.reserve(static_cast<std::size_t>(properties.size()));
    for (int i = 0; i < properties.size(); ++i)
        pairs.push_back({properties.getAllKeys()[i], properties.getAllValues()[i]});
    return pairs;
}

bool jucePreferencesManagerImplementation::saveIfNeeded() {
    const juce::ScopedLock lock(getLock());
    if (!dirty_) return true;
    if (fileUnreadable_) return false;  // still pending: the user's file stays as it is
    dirty_ = false;
    stopTimer();
    if (file_ == juce::File()) {
        dirty_ = true;
        return false;
    }
    // Other processes save the same file: it is read again under its lock
    // and only what changed here goes over what it holds now.
    const HeldLock fileLock(lockFileByName(toPath(file_), kPreferencesPatienceMs));
    std::vector<PreferencePair> onDisk;
    if (file_.existsAsFile()) {
        std::optional<std::vector<PreferencePair>> read = readPreferencesFile(file_);
        if (!read) {
            fileUnreadable_ = true;  // another process left it damaged: not written over
            dirty_ = true;
            return false;
        }
        onDisk = std::move(*read);
    }
    const std::vector<PreferencePair> merged = mergedPreferencePairs(onDisk, base_, currentPairs());
    std::string text;
    for (const PreferencePair& pair : merged) {
        text += pair.key.toStdString();
        text += ':';
        text += pair.value.toStdString();
        text += "\r\n";
    }
    if (writeFileAtomically(toPath(file_), text) != kFileOk) {
        dirty_ = true;  // still unsaved: the next change or the destruction tries again
        return false;
    }
    // The set now holds what the file does, other processes' keys included.
    juce::StringPairArray& properties = getAllProperties();
    properties.clear();
    for (const PreferencePair& pair : merged) properties.set(pair.key, pair.value);
    base_ = merged;
    return true;
}

juce::File jucePreferencesManagerImplementation::getFile() const {
    const juce::ScopedLock lock(getLock());
    return file_;
}

void jucePreferencesManagerImplementation::propertyChanged() {
    dirty_ = true;
    if (saveDelayMs_ > 0 && startTimer(saveDelayMs_)) return;
    if (!saveIfNeeded()) logSaveFailure();
}

void jucePreferencesManagerImplementation::timerCallback() {
    if (!saveIfNeeded()) logSaveFailure();
}

bool jucePreferencesManagerImplementation::startTimer(int delayMs) {
    {
        std::lock_guard<std::mutex> guard(timerMutex_);
        if (timerStopping_) return false;
        if (!timerThread_.joinable()) {
            try {
                timerThread_ = std::thread([this] { runTimer(); });
            } catch (const std::system_error&) {
                return false;
            }
        }
        // A running timer starts counting again: a burst is saved once, after its last change.
        timerDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    }
    timerWake_.notify_all();
    return true;
}

void jucePreferencesManagerImplementation::stopTimer() {
    std::lock_guard<std::mutex> guard(timerMutex_);
    timerDue_.reset();
}

void jucePreferencesManagerImplementation::runTimer() {
    std::unique_lock<std::mutex> guard(timerMutex_);
    while (!timerStopping_) {
        if (!timerDue_) {
            timerWake_.wait(guard);
        } else if (std::chrono::steady_clock::now() < *timerDue_) {
            timerWake_.wait_until(guard, *timerDue_);
        } else {
            timerDue_.reset();
            // The save takes the property set's lock, which setters hold while
            // they take this mutex: never hold both in the other order.
            guard.unlock();
            timerCallback();
            guard.lock();
        }
    }
}

namespace {

std::mutex preferencesInstanceMutex;
jucePreferencesManagerImplementation* preferencesInstance = nullptr;

}  // namespace

jucePreferencesManagerImplementation* getPreferences() {
    // Two instances starting on two threads must not both create the store.
    std::lock_guard<std::mutex> guard(preferencesInstanceMutex);
    if (preferencesInstance == nullptr)
        preferencesInstance = new (std::nothrow) jucePreferencesManagerImplementation();
    return preferencesInstance;
}

void destroyPreferences() {
    // Deleted under the mutex: its final save must be on disk before a new
    // store can be created and load the file.
    std::lock_guard<std::mutex> guard(preferencesInstanceMutex);
    delete std::exchange(preferencesInstance, nullptr);
}

juce::File preferencesFileInDataFolder() {
    const std::filesystem::path folder = findDataFolder(kProductFolderName, kPluginRegistryKey);
    if (folder.empty() || !folder.is_absolute()) return {};
    return juce::File(juce::String::fromUTF8((folder / kPreferencesFileName).c_str()));
}

}  // namespace ostinar
