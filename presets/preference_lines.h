#pragma once
// The preferences file's text: lines of a key, ':' and a value. A line ends at
// a line feed, a carriage return (with or without a line feed after it) or a
// zero byte; it splits at its first colon, and a line without one is a key
// with an empty value. The file is the user's and may be damaged: a line that
// is not valid UTF-8 or has an empty key is skipped, every other line is read.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>

namespace ostinar {

using PreferencePairSink = std::function<void(const juce::String& key, const juce::String& value)>;

// Calls `sink` with each readable pair of `bytes`, in file order.
void readPreferenceLines(const char* bytes, std::size_t size, const PreferencePairSink& sink);

}  // namespace ostinar
