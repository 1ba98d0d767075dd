#pragma once

// The user's preferences: one small text file, "Ostinar.prefs" in the data
// folder, shared by every plug-in instance of the process through one
// property set. A line is a key, ':' and a value; keys are compared without
// regard to case. Any change is written back 300 ms after the last one of a
// burst, and once more when the store is destroyed.
//
// The plug-in library has no message loop, so the delayed save runs on a
// small timer thread of the store's own, started at the first change (a
// store that is only read starts no thread). The thread saves under the
// property set's lock, like every getter and setter, so readers on any
// thread see whole values. Preferences are never touched from the audio
// thread: a save does file I/O.
//
// Other processes (hosts that run plug-ins apart) keep the same file. A save
// reads it again under the file's lock (lockFileByName, bounded_lock.h) and writes
// back what it holds with only this store's own changes since it last read
// or wrote the file put over it, so no key another process saved is lost;
// the store then holds what the file does.
//
// A save writes a temporary file beside the preferences and renames it over
// them, so a failed save leaves the old file intact; the failure is reported
// (false from saveIfNeeded, "Cannot save preferences file" in the log) and
// the change stays pending, so the next change or the destruction tries again.
//
// The file is read in one pass and holds a few short lines; one larger than
// kMaxPreferencesFileBytes, holding more than kMaxPreferenceKeys different
// keys, or that cannot be read, is damaged beyond what a load should cost or
// guess at: nothing of it is used, and it is left as it is: no save writes
// over it (each is reported as failed) until a later load can read it.

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "presets/preference_lines.h"

namespace ostinar {

inline constexpr const char* kPreferencesFileName = "Ostinar.prefs";
inline constexpr const char* kWindowHeightPreference = "windowheight";
inline constexpr const char* kConfigImportedPreference = "configimported";
inline constexpr std::size_t kMaxPreferencesFileBytes = std::size_t(1) << 20;
inline constexpr std::size_t kMaxPreferenceKeys = 256;

class jucePreferencesManagerImplementation : public juce::PropertySet {
public:
    static constexpr int kDefaultSaveDelayMs = 300;

    // Empty, not dirty, no file.
    jucePreferencesManagerImplementation();
    jucePreferencesManagerImplementation(const jucePreferencesManagerImplementation&) = delete;
    jucePreferencesManagerImplementation& operator=(const jucePreferencesManagerImplementation&) = delete;
    // Stops the timer and saves what is pending (logging a failure).
    ~jucePreferencesManagerImplementation() override;

    // Remembers file, creates it (with its folder) when it is missing and reads
    // it into the set: later lines win over earlier ones with the same key,
    // keys already in the set and absent from the file stay. Loading is no
    // change: nothing is saved because of it. A damaged file (see above)
    // changes nothing in the set and is not written until a load reads it.
    void loadFromFile(juce::File file);

    // The value of key; when key is missing, the default is stored first
    // (which schedules a save).
    juce::String getValueWithDefault(juce::StringRef key, const juce::String& defaultValue);

    // Writes the file when something changed since the last save. True when
    // nothing was pending or the file was written.
    bool saveIfNeeded();

    juce::File getFile() const;

protected:
    // Every setter of the property set ends here, holding its lock.
    void propertyChanged() override;
    // The delayed save.
    void timerCallback();

private:
    std::vector<PreferencePair> currentPairs();
    bool startTimer(int delayMs);  // false when no timer thread can run
    void stopTimer();
    void runTimer();

    juce::File file_;
    int saveDelayMs_ = kDefaultSaveDelayMs;
    bool dirty_ = false;           // guarded by the property set's lock
    bool fileUnreadable_ = false;  // the last load could not read file_; likewise guarded
    // The pairs as the file held them when this store last read or wrote it;
    // likewise guarded.
    std::vector<PreferencePair> base_;

    std::mutex timerMutex_;  // taken after the property set's lock, never before
    std::condition_variable timerWake_;
    std::optional<std::chrono::steady_clock::time_point> timerDue_;
    bool timerStopping_ = false;
    std::thread timerThread_;
};

// The process-wide store, created by the first caller (any thread); nullptr
// only when it cannot be created.
jucePreferencesManagerImplementation* getPreferences();

// Saves and deletes the process-wide store; the next getPreferences creates a
// fresh one. Called when the last plug-in instance goes.
void destroyPreferences();

// "Ostinar.prefs" in the product's data folder (created when missing); an
// empty File when there is no data folder, so nothing is read or written.
juce::File preferencesFileInDataFolder();

}  // namespace ostinar
