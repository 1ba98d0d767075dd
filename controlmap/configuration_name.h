#pragma once
// A configuration is stored as "<name>.xml", a direct child of the control
// folder, so its name must be one file name: not empty or blank, no '/' or
// '\' (a path step, on this system or the one the folder may be shared
// with), no control character or non-character, and at most 251 bytes of UTF-8, so that with
// ".xml" it fits the 255 bytes a file name may have. Anything else could
// write outside the folder or be lost when it is saved.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace ostinar {

inline constexpr std::size_t kMaxConfigurationNameBytes = 251;
inline constexpr const char* kConfigurationFileExtension = ".xml";

bool isStorableConfigurationName(const juce::String& name);

}  // namespace ostinar
