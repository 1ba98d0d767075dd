#pragma once
// Voice allocation, the mono note stack, glide and the keyboard-follower
// arithmetic, written against the plain per-voice arrays the engine record
// holds (32 slots each), so the engine's note commands and render call them with
// their own tables and keep every gate switch to themselves.
//
// Poly allocation prefers, in order: when more voices are releasing than the
// release-voice limit allows, the releasing voice on the same note, else the one
// released longest ago; otherwise the lowest free voice; when none is free, a
// releasing voice (same note first, then oldest release), else the voice whose
// note is oldest.
#include <algorithm>
#include <cstdint>

#include "engine/engine_constants.h"

namespace ostinar {

inline constexpr std::int32_t kLowestNote = 21;
inline constexpr std::int32_t kHighestNote = 127;
inline constexpr std::int32_t kStackCapacity = 31;  // usable entries 0..30
inline constexpr std::int32_t kStackMaxDepth = kStackCapacity - 1;
inline constexpr std::int32_t kNoNote = -1;
inline constexpr std::int32_t kFollowIndexMax = kSemitoneTableSize - 2;  // entry after it exists

// Notes below 21 sound as 21, above 127 as 127.
constexpr std::int32_t clampNote(std::int32_t note) {
    return note < kLowestNote ? kLowestNote : (note > kHighestNote ? kHighestNote : note);
}
// Velocity 0..127 to 1/127..1: (min(max(v, 0), 126) + 1) / 127, so 126 and 127 both give 1.
float velocityValue(std::int32_t velocity);

// What poly allocation reads of each voice slot; every pointer is an array of 32.
struct PolyVoiceView {
    const std::int32_t* keyboardGate = nullptr;  // gate cell of the slot's keyboard-gate record
    const std::int32_t* voiceState = nullptr;    // kVoiceSounding / kVoiceFree
    const std::int32_t* vca1Stage = nullptr;     // envelope 0 stage
    const std::int32_t* vca2Stage = nullptr;     // envelope 1 stage; null while VCA 2 is not in use
    const std::int32_t* releaseAge = nullptr;    // envelope 0: blocks spent releasing
    const std::int32_t* noteAge = nullptr;       // envelope 0: blocks since the note started
    const std::int32_t* voiceNote = nullptr;
    std::int32_t activeVoices = 1;  // N; slots 0..N-1 are considered
    std::int32_t releaseVoiceLimit = 0;
};

// The slot a poly note-on takes. `note` is the message's note as received (the
// same-note preference compares it with the stored notes before clamping).
std::int32_t choosePolyVoice(const PolyVoiceView& voices, std::int32_t note);

// Poly note-off: keyboard gates on among slots 0..N-1, counted up to 2 (the
// release trigger opens only when fewer than two keys were down).
std::int32_t countGatedVoices(const std::int32_t* keyboardGate, std::int32_t activeVoices);

// Follower trigger range lo..hi; when hi < lo the range wraps (note >= lo or <= hi).
constexpr bool inTriggerRange(std::int32_t note, std::int32_t lo, std::int32_t hi) {
    return hi >= lo ? (note >= lo && note <= hi) : (note >= lo || note <= hi);
}

// The mono note stack: notes (kNoNote for none) and velocities, 31 usable entries,
// `depth` of them in use; the top is entry depth - 1.
struct NoteStack {
    std::int32_t* note;
    float* velocity;
    std::int32_t& depth;

    // Legato push of the note that was sounding. Under hold the entry is written
    // but the depth does not grow. A push at the full depth overwrites entry 30.
    void push(std::int32_t n, float v, bool hold);
    // A key that is not the sounding one was let go: forget it wherever it is.
    void forget(std::int32_t n);
    // The sounding key was let go and the stack is not empty: the top entry leaves
    // the stack. Returns true (with the note and velocity to return to) when the
    // top entry was another note; false when it was the sounding note itself.
    bool popToHeldNote(std::int32_t soundingNote, std::int32_t& n, float& v);
    // Every entry to kNoNote, depth 0 (all notes off, play-mode change).
    void clear();
    // Removes the kNoNote entries among 0..depth-1, later ones moving down.
    void compact();
};

// One block of glide for one voice slot. glideRate is in notes per 44-sample block at 44.1 kHz; a
// rate of exactly 1 means no glide. rateScale (44100 / the sample rate) makes it the step of a
// block at the running rate, so a glide takes the same time at every rate. The first glide step
// after a fresh note jumps.
void glideStep(float& glidePosition, std::int32_t& firstNote, std::int32_t voiceNote, float glideRate,
               float rateScale, bool glideOn);

// Keyboard follower of one voice: output value (-1..1) and position in the
// semitone table (508 = centre, clamped to 0..1015).
struct FollowResult {
    float value;
    float index;
};
// Inline: the render asks it of every follower of every voice in each block.
inline FollowResult keyboardFollow(float note, std::int32_t threshold, std::int32_t pivot, float slope) {
    constexpr float kCentre = static_cast<float>(kSemitoneTableCentre);
    FollowResult r{0.0f, kCentre};
    if (slope == 0.0f) return r;
    const float y = note > static_cast<float>(threshold) ? note : static_cast<float>(threshold);
    const float offset = (y - static_cast<float>(pivot)) * slope;
    if (!(offset == offset)) return r;  // not a number: stay at the centre
    r.index = std::clamp(offset + kCentre, 0.0f, static_cast<float>(kFollowIndexMax));
    // A pivot of 0 has no scale: the output takes the sign of the offset.
    const float value = pivot != 0 ? offset / static_cast<float>(pivot)
                                   : (offset > 0.0f ? 1.0f : (offset < 0.0f ? -1.0f : 0.0f));
    r.value = std::clamp(value, -1.0f, 1.0f);
    return r;
}

// Semitone ratio at a follower position, interpolated between neighbouring
// entries unless the follower is stepped. `semitoneTable` has kSemitoneTableSize
// entries.
inline float followerRatio(float index, bool stepped, const float* semitoneTable) {
    const float p = index >= 0.0f ? std::min(index, static_cast<float>(kFollowIndexMax)) : 0.0f;
    const auto i = static_cast<std::int32_t>(p);
    const float f = p - static_cast<float>(i);
    if (f != 0.0f && !stepped) return (1.0f - f) * semitoneTable[i] + f * semitoneTable[i + 1];
    return semitoneTable[i];
}

// Frequency of a follower position: base x the ratio there.
inline float followerFrequency(float base, float index, bool stepped, const float* semitoneTable) {
    return base * followerRatio(index, stepped, semitoneTable);
}

}  // namespace ostinar
