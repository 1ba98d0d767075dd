#include "controlmap/configuration_name.h"

namespace ostinar {

bool isStorableConfigurationName(const juce::String& name) {
    if (name.getNumBytesAsUTF8() > kMaxConfigurationNameBytes) return false;
    for (const juce::juce_wchar c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace ostinar
