#pragma once
// The preferences file's text: lines of a key, ':' and a value. A line ends at
// a line feed, a carriage return (with or without a line feed after it) or a
// zero byte; it splits at its first colon, and a line without one is a key
// with an empty value. The file is the user's and may be damaged: a line that
// is not valid UTF-8 or has an empty key is skipped, every other line is read.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace ostinar {

using PreferencePairSink = std::function<void(const juce::String& key, const juce::String& value)>;

// Calls `sink` with each readable pair of `bytes`, in file order.
void readPreferenceLines(const char* bytes, std::size_t size, const PreferencePairSink& sink);

struct PreferencePair {
    juce::String key;
    juce::String value;

    friend bool operator==(const PreferencePair&, const PreferencePair&) = default;
};

// The pairs a property set comparing keys without regard to case holds after
// storing every readable pair of `bytes` in file order: one per key, in the
// order of the key's first line and with its spelling there, holding the value
// of its last line. Found in one pass, however many lines repeat a key;
// nullopt once there are more than `maxKeys` different keys.
std::optional<std::vector<PreferencePair>> distinctPreferencePairs(const char* bytes, std::size_t size,
                                                                   std::size_t maxKeys);

// What a save writes when the file holds onDisk now: this store's own
// changes since base (the pairs as it last read or wrote the file) over the
// file's pairs. A key set or changed here takes this store's value, a key
// removed here goes, every other key (one another process wrote meanwhile)
// keeps the file's. Keys compare without regard to case; the file's keys keep
// their order, new ones follow in the order of mine.
std::vector<PreferencePair> mergedPreferencePairs(const std::vector<PreferencePair>& onDisk,
                                                  const std::vector<PreferencePair>& base,
                                                  const std::vector<PreferencePair>& mine);

}  // namespace ostinar
