#pragma once
// The names of the 128 MIDI notes as the keyboard followers' selects show
// them: the pitch class, "#" after the letter for a sharp, then the octave
// i / 12 - 2, so note 0 is "C-2", 60 "C3" and 127 "G8". The table is built
// at compile time and lives as long as the program: every select points
// into it and nothing has to be freed at the editor's close.

#include <array>

namespace ostinar {

inline constexpr int kMidiNoteCount = 128;

namespace detail {

struct NoteName {
    char text[5] = {};
};

constexpr std::array<NoteName, kMidiNoteCount> makeNoteNames() {
    constexpr const char* kPitchClasses[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                               "F#", "G",  "G#", "A",  "A#", "B"};
    std::array<NoteName, kMidiNoteCount> names{};
    for (int note = 0; note < kMidiNoteCount; ++note) {
        char* out = names[static_cast<std::size_t>(note)].text;
        for (const char* c = kPitchClasses[note % 12]; *c; ++c) *out++ = *c;
        int octave = note / 12 - 2;
        if (octave < 0) {
            *out++ = '-';
            octave = -octave;
        }
        *out = static_cast<char>('0' + octave);
    }
    return names;
}

inline constexpr std::array<NoteName, kMidiNoteCount> kNoteNameTexts = makeNoteNames();

constexpr std::array<const char*, kMidiNoteCount> makeNoteNameLabels() {
    std::array<const char*, kMidiNoteCount> labels{};
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i] = kNoteNameTexts[i].text;
    return labels;
}

}  // namespace detail

// Index i names MIDI note i.
inline constexpr std::array<const char*, kMidiNoteCount> kNoteNames = detail::makeNoteNameLabels();

}  // namespace ostinar
