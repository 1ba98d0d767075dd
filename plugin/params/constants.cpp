/*
 * Defines the shared strings, smoothing coefficients, locks and failure flag. The strings are
 * built during static initialisation, so initialisers in other source files cannot rely on them,
 * whereas the function-local objects are built on first call.
 */
#include "plugin/params/constants.h"

#include <cmath>

#include "engine/dsp/one_pole.h"

namespace ostinar {

const std::string presetFileExtension = ".kvb";
const std::string presetFileFilter = "Ostinar Preset File (*.kvb)|*.kvb||";
const std::string fileTagWord = "ZORM";
const std::string preferencesFileName = "Ostinar.prefs";
const std::string productName = "Ostinar";
const std::string registryKey = "Software\\Corvane\\Ostinar";
const std::string installErrorText = "Your Ostinar is not correcty installed";
const std::string controlMapFilePattern = "*.xml";
const std::string defaultConfigurationKey = "default";
const std::string configurationsFileName = "configurations.props";

// The time constants in samples enter as single-precision values, the rest is double.
const float smoothingFastCoefficient = onePoleCoefficient(44.1f);
// At 44,100 samples per second, 352.8 samples last 8 ms and the 44.1 above last 1 ms.
const float smoothingSlowCoefficient = onePoleCoefficient(352.8f);

std::recursive_mutex& controlMapStateLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Recursive, so a thread already holding it can lock again without deadlocking.
std::recursive_mutex& controlMapLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& autoloadLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::atomic<bool>& instanceCreationFailed() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace ostinar
