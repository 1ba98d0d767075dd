#pragma once
// Stored values that land in the middle of a switch position or table step,
// so preset designs read as positions rather than raw fractions.

namespace ostinar::factory {

// Frequency and chord selectors: 25 steps of a semitone, -12..+12.
constexpr float semitones(int steps) { return (static_cast<float>(steps) + 12.0f + 0.5f) / 24.0f; }

// The middle of position p of a switch with `count` positions.
constexpr float position(int p, int count) {
    return (static_cast<float>(p) + 0.5f) / static_cast<float>(count);
}
// A sequencer step value that moves a following oscillator or filter by n
// semitones: the rows run -1..1 over -12..+12 semitones.
constexpr float stepSemitones(int n) { return (static_cast<float>(n) + 12.0f) / 24.0f; }
// A step's successor, steps numbered 1..8 (position 0 ends the sequence).
constexpr float goToStep(int step) { return position(step, 10); }
// Oscillator range switch, six positions: 0 is the sub-audio range, 3 the
// keyboard's own octave, each step above it one octave up.
constexpr float range(int p) { return position(p, 6); }

inline constexpr float kOn = 1.0f;
// Bus effect switches (filter bank, chorus or phaser, delay) and tempo-sync
// switches are on below one half.
inline constexpr float kSwitchOn = 0.0f;
inline constexpr float kSwitchOff = 1.0f;
// Keyboard follower 2 on a filter's five-way keyboard choice (0 follows none).
inline constexpr float kFollower2 = position(2, 5);
// Sequencer row 1 on an oscillator's or filter's five-way sequencer choice.
inline constexpr float kSequencerRow1 = position(1, 5);
// Play modes: mono, unison, poly.
inline constexpr float kPoly = position(2, 3);

}  // namespace ostinar::factory
