#include "plugin/params/constants.h"

#include <cmath>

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

namespace {
// The time constants in samples enter as single-precision values, the rest is double.
float onePoleStep(float samples) { return static_cast<float>(1.0 - std::exp(-1.0 / static_cast<double>(samples))); }
}  // namespace

const float smoothingFastCoefficient = onePoleStep(44.1f);
const float smoothingSlowCoefficient = onePoleStep(352.8f);

std::mutex& presetStoreMutex() {
  static std::mutex lock;
  return lock;
}

std::recursive_mutex& repositoryLock() {
  static std::recursive_mutex lock;
  return lock;
}

std::recursive_mutex& controlMapStateLock() {
  static std::recursive_mutex lock;
  return lock;
}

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
