#pragma once
// Process-wide constants and locks shared by every plug-in instance in the host
// process: the names of the product's files, folders and registry key, the locks
// around the shared preset store and the control maps, the control-map
// smoother's coefficients and the dialog colours.
// Locks and flags are function-local statics so they exist before the first
// instance is built, whatever the order of static initialisation.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "presets/shared_preset_store.h"

namespace ostinar {

extern const std::string presetFileExtension;  // ".kvb"
extern const std::string presetFileFilter;     // file-chooser filter of presets
extern const std::string fileTagWord;          // tags the tree cache and bank files
extern const std::string preferencesFileName;  // "Ostinar.prefs"
extern const std::string productName;          // "Ostinar"
extern const std::string registryKey;          // "Software\Corvane\Ostinar"
extern const std::string installErrorText;
extern const std::string controlMapFilePattern;    // "*.xml"
extern const std::string defaultConfigurationKey;  // "default"
extern const std::string configurationsFileName;   // "configurations.props"

// One-pole steps of the control-map smoother at 44,100 samples per second:
// 1 ms for large distances, 8 ms for small ones.
extern const float smoothingFastCoefficient;
extern const float smoothingSlowCoefficient;

struct Colour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;
};

inline constexpr Colour lookDarkColour{41, 43, 42, 255};
inline constexpr Colour lookLightColour{220, 224, 223, 255};

// Taken before controlMapLock when a thread needs both; the MIDI and audio paths
// only try it.
std::recursive_mutex& controlMapStateLock();
std::recursive_mutex& controlMapLock();
// Held around the autoload step of every plug-in construction.
std::recursive_mutex& autoloadLock();
// Set when a construction is left without an editor; the factory then refuses
// the object it has just built.
std::atomic<bool>& instanceCreationFailed();

}  // namespace ostinar
