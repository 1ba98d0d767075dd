#include "engine/dsp/voice_allocator.h"

#include <algorithm>

#include "engine/dsp/envelope_core.h"

namespace ostinar {

float velocityValue(std::int32_t velocity) {
    return static_cast<float>(std::clamp(velocity, 0, 126) + 1) / 127.0f;
}

namespace {

std::int32_t voiceLimit(std::int32_t activeVoices) { return std::clamp(activeVoices, 0, kVoiceSlots); }

// A voice whose key is up and whose VCA envelopes (both, while VCA 2 is used)
// are releasing or over.
bool isReleasing(const PolyVoiceView& voices, std::int32_t v) {
    return voices.keyboardGate[v] == 0 && voices.voiceState[v] == kVoiceSounding &&
           isReleaseStage(voices.vca1Stage[v]) &&
           (voices.vca2Stage == nullptr || isReleaseStage(voices.vca2Stage[v]));
}

}  // namespace

std::int32_t choosePolyVoice(const PolyVoiceView& voices, std::int32_t note) {
    const std::int32_t n = voiceLimit(voices.activeVoices);
    std::int32_t releasing = 0;
    std::int32_t oldest = -1;
    std::int32_t oldestAge = 0;
    std::int32_t sameNote = -1;
    std::int32_t sameNoteAge = 0;
    for (std::int32_t v = 0; v < n; ++v) {
        if (!isReleasing(voices, v)) continue;
        ++releasing;
        const std::int32_t age = voices.releaseAge[v];
        if (age > oldestAge) {
            oldest = v;
            oldestAge = age;
        }
        if (voices.voiceNote[v] == note && age > sameNoteAge) {
            sameNote = v;
            sameNoteAge = age;
        }
    }
    const std::int32_t candidate = sameNote >= 0 ? sameNote : oldest;

    if (releasing > voices.releaseVoiceLimit) return candidate >= 0 ? candidate : 0;

    for (std::int32_t v = 0; v < n; ++v) {
        if (voices.keyboardGate[v] == 0 && voices.voiceState[v] != kVoiceSounding) return v;
    }
    if (oldest >= 0) return candidate;

    std::int32_t longest = 0;
    std::int32_t longestAge = 0;
    for (std::int32_t v = 0; v < n; ++v) {
        if (voices.noteAge[v] > longestAge) {
            longest = v;
            longestAge = voices.noteAge[v];
        }
    }
    return longest;
}

std::int32_t countGatedVoices(const std::int32_t* keyboardGate, std::int32_t activeVoices) {
    const std::int32_t n = voiceLimit(activeVoices);
    std::int32_t count = 0;
    for (std::int32_t v = 0; v < n && count < 2; ++v) {
        if (keyboardGate[v] != 0) ++count;
    }
    return count;
}

void NoteStack::push(std::int32_t n, float v, bool hold) {
    depth = std::clamp(depth, 0, kStackMaxDepth);
    note[depth] = n;
    velocity[depth] = v;
    if (!hold) depth = std::min(depth + 1, kStackMaxDepth);
}

void NoteStack::forget(std::int32_t n) {
    depth = std::clamp(depth, 0, kStackMaxDepth);
    for (std::int32_t i = 0; i < depth; ++i) {
        if (note[i] == n) note[i] = kNoNote;
    }
    compact();
}

bool NoteStack::popToHeldNote(std::int32_t soundingNote, std::int32_t& n, float& v) {
    depth = std::clamp(depth, 0, kStackMaxDepth);
    if (depth == 0) return false;
    const std::int32_t top = depth - 1;
    const bool returns = note[top] != soundingNote;
    if (returns) {
        n = note[top];
        v = velocity[top];
    }
    note[top] = kNoNote;
    compact();
    return returns;
}

void NoteStack::clear() {
    for (std::int32_t i = 0; i < kVoiceSlots; ++i) note[i] = kNoNote;
    depth = 0;
}

void NoteStack::compact() {
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < depth; ++i) {
        if (note[i] == kNoNote) continue;
        note[kept] = note[i];
        velocity[kept] = velocity[i];
        ++kept;
    }
    for (std::int32_t i = kept; i < depth; ++i) note[i] = kNoNote;
    depth = kept;
}

void glideStep(float& glidePosition, std::int32_t& firstNote, std::int32_t voiceNote, float glideRate,
               float rateScale, bool glideOn) {
    // A rate that is not a positive number cannot glide; it jumps like no glide.
    const bool gliding = glideOn && glideRate != 1.0f && glideRate > 0.0f;
    if (!gliding) {
        if (voiceNote > 0) glidePosition = static_cast<float>(voiceNote);
        return;
    }
    if (firstNote != 0) {
        firstNote = 0;
        glidePosition = static_cast<float>(voiceNote);
        return;
    }
    if (voiceNote <= 0) return;
    const float target = static_cast<float>(voiceNote);
    const float step = glideRate * rateScale;
    if (target > glidePosition) {
        glidePosition = std::min(glidePosition + step, target);
    } else {
        glidePosition = std::max(glidePosition - step, target);
    }
}

}  // namespace ostinar
