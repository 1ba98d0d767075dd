// The preferences file's text as the first plug-in instance reads it.
#include <cstdint>

#include "presets/preference_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    juce::StringPairArray pairs(false);
    ostinar::readPreferenceLines(reinterpret_cast<const char*>(data), size,
                                 [&](const juce::String& key, const juce::String& value) {
                                     if (key.isEmpty()) __builtin_trap();
                                     pairs.set(key, value);
                                 });
    // What was read is written back as a save would.
    for (int i = 0; i < pairs.size(); ++i)
        (void)(pairs.getAllKeys()[i].toStdString() + pairs.getAllValues()[i].toStdString());
    return 0;
}
