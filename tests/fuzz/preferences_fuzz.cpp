// The preferences file's text as the first plug-in instance reads it: the
// pairs found in one pass are those a case-blind property set holds after
// storing every line one by one, in the same order and spelling, and a file
// with more different keys than allowed gives nothing.
#include <cstdint>

#include "presets/preference_lines.h"
#include "tests/fuzz/fuzz_check.h"

using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    juce::StringPairArray pairs(true);
    ostinar::readPreferenceLines(bytes, size, [&](const juce::String& key, const juce::String& value) {
        check(!key.isEmpty());
        pairs.set(key, value);
    });
    const std::size_t keys = std::size_t(pairs.size());
    const auto distinct = ostinar::distinctPreferencePairs(bytes, size, keys);
    check(distinct && distinct->size() == keys);
    for (std::size_t i = 0; i < keys; ++i) {
        const int at = int(i);
        check((*distinct)[i].key == pairs.getAllKeys()[at] &&
              (*distinct)[i].value == pairs.getAllValues()[at]);
    }
    check(keys == 0 || !ostinar::distinctPreferencePairs(bytes, size, keys - 1));
    // What was read is written back as a save would.
    for (int i = 0; i < pairs.size(); ++i)
        (void)(pairs.getAllKeys()[i].toStdString() + pairs.getAllValues()[i].toStdString());
    return 0;
}
