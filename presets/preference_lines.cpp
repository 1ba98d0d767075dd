/*
 * Turns the bytes of a preferences file into key and value pairs, and works out which pairs a save
 * puts back. The line reader hands each pair to a sink; the collector passes it one that folds
 * repeated keys into a list, and the merge combines three such lists. Keys are matched by their
 * upper-case form, while the lists keep a spelling as it was found.
 */
#include "presets/preference_lines.h"

#include "presets/utf8_text.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace ostinar {

namespace {

bool endsLine(char c) { return c == '\n' || c == '\r' || c == '\0'; }

juce::String utf8(const char* text, std::size_t size) {
    return juce::String::fromUTF8(text, static_cast<int>(size));
}

}  // namespace

void readPreferenceLines(const char* bytes, std::size_t size, const PreferencePairSink& sink) {
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && !endsLine(bytes[end])) ++end;
        const char* line = bytes + start;
        const std::size_t length = end - start;
        // In "a:1\r\nb:2" the first line ends at 3, so start becomes 4, and the line feed there
        // moves it on to 5. A last line without an ending puts start past size, which ends the
        // loop.
        start = end + 1;
        if (end + 1 < size && bytes[end] == '\r' && bytes[end + 1] == '\n') ++start;
        if (length == 0 || !isStrictUtf8(line, length)) continue;
        // A colon byte is never part of a longer UTF-8 sequence, so both halves stay valid.
        const void* colon = std::memchr(line, ':', length);
        const std::size_t keyLength =
            colon ? static_cast<std::size_t>(static_cast<const char*>(colon) - line) : length;
        if (keyLength == 0) continue;
        // "gain:1:2" gives the key "gain" and the value "1:2", from position 5. Without a colon
        // the value starts at length, so its size is 0.
        const std::size_t valueStart = colon ? keyLength + 1 : length;
        sink(utf8(line, keyLength), utf8(line + valueStart, length - valueStart));
    }
}

std::optional<std::vector<PreferencePair>> distinctPreferencePairs(const char* bytes, std::size_t size,
                                                                   std::size_t maxKeys) {
    std::vector<PreferencePair> pairs;
    // Two keys are the same key when their upper-case forms are equal, as the
    // property set compares them.
    std::unordered_map<juce::String, std::size_t> positions;
    bool tooMany = false;
    readPreferenceLines(bytes, size, [&](const juce::String& key, const juce::String& value) {
        if (tooMany) return;
        // The position stored is the one the pair gets if it is added. "Gain:1", "size:2",
        // "GAIN:3" puts GAIN at 0 and SIZE at 1; the third line finds 0, leaving Gain with 3 ahead
        // of size.
        const auto [at, isNew] = positions.try_emplace(key.toUpperCase(), pairs.size());
        if (!isNew) {
            pairs[at->second].value = value;
        } else if (pairs.size() == maxKeys) {
            tooMany = true;
        } else {
            pairs.push_back({key, value});
        }
    });
    if (tooMany) return std::nullopt;
    return pairs;
}

std::vector<PreferencePair> mergedPreferencePairs(const std::vector<PreferencePair>& onDisk,
                                                  const std::vector<PreferencePair>& base,
                                                  const std::vector<PreferencePair>& mine) {
    const auto byKey = [](const std::vector<PreferencePair>& pairs) {
        std::unordered_map<juce::String, const PreferencePair*> index;
        for (const PreferencePair& pair : pairs) index.emplace(pair.key.toUpperCase(), &pair);
        return index;
    };
    const auto baseIndex = byKey(base);
    const auto mineIndex = byKey(mine);
    // Expects key in upper case. When it returns true, a null value means the key was removed
    // here; otherwise value points at the pair in mine that replaces the file's.
    const auto changedHere = [&](const juce::String& key, const PreferencePair*& value) {
        const auto had = baseIndex.find(key);
        const auto has = mineIndex.find(key);
        value = has == mineIndex.end() ? nullptr : has->second;
        if (had == baseIndex.end()) return value != nullptr;
        return value == nullptr || value->value != had->second->value;
    };
    std::vector<PreferencePair> merged;
    std::unordered_map<juce::String, bool> written;
    // With a:1, b:5 on disk, base a:1, b:2, c:3 and mine a:9, b:2, c:3, d:4, this loop yields a:9
    // and b:5. The next drops c, unchanged here and gone from the file, and appends d:4.
    for (const PreferencePair& pair : onDisk) {
        const juce::String key = pair.key.toUpperCase();
        if (!written.emplace(key, true).second) continue;
        const PreferencePair* value = nullptr;
        if (!changedHere(key, value))
            merged.push_back(pair);
        else if (value != nullptr)
            merged.push_back({pair.key, value->value});
    }
    for (const PreferencePair& pair : mine) {
        const juce::String key = pair.key.toUpperCase();
        const PreferencePair* value = nullptr;
        // A key of base that the file lost: another process removed it, unless it changed here.
        if (written.count(key) != 0 || (!changedHere(key, value) && baseIndex.count(key) != 0)) continue;
        written.emplace(key, true);
        merged.push_back(pair);
    }
    return merged;
}

}  // namespace ostinar
