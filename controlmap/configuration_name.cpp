#include "controlmap/configuration_name.h"

namespace ostinar {

namespace {

// Unicode's white space, whatever the locale says.
bool isBlank(juce::juce_wchar c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

bool isStorableConfigurationName(const juce::String& name) {
    if (name.getNumBytesAsUTF8() > kMaxConfigurationNameBytes) return false;
    // A blank name shows as nothing in the menu, and an empty one would be
    // the hidden file ".xml", which reads back under another name.
    bool blank = true;
    for (const juce::juce_wchar c : name) {
        // U+FFFE and U+FFFF are no characters: XML cannot hold them, so the
        // name could not be read back from "configurations.props".
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f || c == 0xFFFE || c == 0xFFFF) return false;
        blank = blank && isBlank(c);
    }
    return !blank;
}

}  // namespace ostinar
