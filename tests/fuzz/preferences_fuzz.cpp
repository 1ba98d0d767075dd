// The preferences file's text as the first plug-in instance reads it: the
// pairs found in one pass are those a case-blind property set holds after
// storing every line one by one, in the same order and spelling, and a file
// with more different keys than allowed gives nothing. A save merges what
// the file holds now with this store's own changes: read as the file, as the
// pairs the store last saw (the first half of the bytes) and as its pairs now
// (the second half), the merge keeps one line a key, every key changed here
// with this store's value, none removed here, and every other key as the
// file has it.
#include <cstdint>
#include <map>
#include <vector>

#include "presets/preference_lines.h"
#include "tests/fuzz/fuzz_check.h"

using ostinar::PreferencePair;
using ostinar::fuzz::check;

namespace {

std::vector<PreferencePair> pairsOf(const char* bytes, std::size_t size) {
    return ostinar::distinctPreferencePairs(bytes, size, std::size_t(-1))
        .value_or(std::vector<PreferencePair>{});
}

std::map<juce::String, juce::String> byKey(const std::vector<PreferencePair>& pairs) {
    std::map<juce::String, juce::String> index;
    for (const PreferencePair& pair : pairs) index.emplace(pair.key.toUpperCase(), pair.value);
    return index;
}

void checkMerge(const char* bytes, std::size_t size) {
    const auto onDisk = pairsOf(bytes, size);
    const auto base = pairsOf(bytes, size / 2);
    const auto mine = pairsOf(bytes + size / 2, size - size / 2);
    const auto merged = ostinar::mergedPreferencePairs(onDisk, base, mine);
    const auto disk = byKey(onDisk), was = byKey(base), now = byKey(mine), out = byKey(merged);
    check(out.size() == merged.size());
    for (const auto& [key, value] : now)
        if (was.count(key) == 0 || was.at(key) != value) check(out.count(key) != 0 && out.at(key) == value);
    for (const auto& [key, value] : was)
        if (now.count(key) == 0) check(out.count(key) == 0);
    for (const auto& [key, value] : disk) {
        const bool changedHere =
            now.count(key) != was.count(key) || (now.count(key) != 0 && now.at(key) != was.at(key));
        if (!changedHere) check(out.count(key) != 0 && out.at(key) == value);
    }
    for (const auto& [key, value] : out) check(disk.count(key) != 0 || now.count(key) != 0);
}

}  // namespace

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
    checkMerge(bytes, size);
    return 0;
}
