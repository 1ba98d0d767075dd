#pragma once
// Stereo delay of a VCA bus, run last on the bus's left and right buffers in place: a line per
// side with its own time and feedback, cross feedback from each side's echo into the other line,
// and dry and wet levels. Times may lock to the tempo as multiples or fractions of a beat.
//
// The six gains glide with a 3 ms time constant while any is away from its target; the times
// glide by 1/10000 of the distance per sample, so a time change bends the repeats in pitch.
// Feedback is held at 0.99 and each line's feedback plus the cross feedback into it at 0.99, so
// the loop always decays.
//
// Once the lines hold nothing but zeros (zeros written for as long as they are) a block of zeros
// leaves them as they are and reads nothing: each read would give what a line of zeros gives, and
// each write would be a zero again. The times and gains still glide, so the output is the same.
#include <cstdint>

#include "engine/modules/delay_line.h"

namespace ostinar {

inline constexpr int32_t kDelayCodeSettings = 22;

struct DelaySettings {
    float timeLeftMs = 0;
    int32_t beatMultiplierLeft = 0;
    float feedbackLeftDb = 0;
    int32_t beatMultiplierRight = 0;
    float timeRightMs = 0;
    float feedbackRightDb = 0;
    float crossIntoLeftDb = 0;
    float crossIntoRightDb = 0;
    int32_t tempoSync = 0;  // non-zero: times from the tempo and the beat multipliers
    float tempo = 0;        // beats per minute
    float wetDb = 0;
    float dryDb = 0;
};

class DelayEffect {
public:
    DelayEffect() = default;
    DelayEffect(const DelayEffect&) = delete;
    DelayEffect& operator=(const DelayEffect&) = delete;
    ~DelayEffect() { freeBuffers(); }

    static constexpr float kMaxTimeMs = 3000.0f;
    static constexpr float kMaxFeedback = 0.99f;
    static constexpr float kGlideSeconds = 0.003f;
    static constexpr double kTimeGlidePerSample = 1e-4;
    static constexpr float kGainSettled = 1e-4f;

    int32_t init(int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void clear();
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t count);
    int32_t handleMessage(const DelaySettings& s, int32_t code);

    const DelayLine& line(int i) const { return lines_[i]; }
    float timeTargetMs(int i) const { return timeTarget_[i]; }
    float feedbackTarget(int i) const { return feedbackTarget_[i]; }
    float crossTarget(int i) const { return crossTarget_[i]; }
    // Whether the lines hold only zeros, so a silent block may skip them.
    bool linesSilent() const { return silentRun_ >= lines_[0].capacity(); }

private:
    // The six gliding gains, in the order run() steps them: feedback L, R, cross L, R, wet, dry.
    void keepGains(const float (&gains)[6]);
    template <bool kLinesSilent>
    void run(const float* inL, const float* inR, float* outL, float* outR, int32_t count);

    float sampleRate_ = 0;
    float smoothCoef_ = 0;
    float wetTarget_ = 0, wet_ = 0;
    float dryTarget_ = 0, dry_ = 0;
    DelayLine lines_[2];
    DelayLineCommand lineCommand_;
    // Per side (0 left, 1 right): the line's own feedback, and the cross feedback into it from
    // the other side's echo.
    float feedback_[2] = {}, cross_[2] = {};
    float feedbackTarget_[2] = {}, crossTarget_[2] = {};
    float timeTarget_[2] = {};
    // Held in double: a float glide stalls where a step is below the time's resolution, which at
    // three seconds is over a millisecond short of the target.
    double time_[2] = {};
    int32_t silentRun_ = 0;  // zeros written into both lines in a row, up to their capacity
};

}  // namespace ostinar
