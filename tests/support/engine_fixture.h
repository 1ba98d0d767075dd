#pragma once
// Test support for the engine: an engine prepared at a chosen rate, cables, rendering through the
// host-facing pulls, and measurements on the rendered signal.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/module_message.h"
#include "engine/synth_engine.h"

namespace ostinar::test {

class EngineFixture {
public:
    // Prepares a fresh engine (on the heap: the record is large) and sets the sample rate.
    explicit EngineFixture(float sampleRate = 44100.0f, int32_t channels = 2);

    SynthEngine& engine() { return *engine_; }
    SynthEngine* operator->() { return engine_.get(); }
    bool prepared() const { return prepareResult_ == 0; }
    ModuleMessage& message() { return message_; }

    // Cable changes made at once, as the engine's owner: only while no render runs on another thread.
    void connect(int32_t out, int32_t in) { engine_->connectWhileStopped(out, in); }
    void unplug(int32_t in) { engine_->unplugInputWhileStopped(in); }

    // Pulls exactly `frames` frames through pullReplacing, calling it as a host callback would
    // until the request is served; the frames are appended to left()/right().
    void pullFrames(int32_t frames);
    void renderBlocks(int32_t blocks) { pullFrames(blocks * kBlockSize); }
    void clearOutput() {
        left_.clear();
        right_.clear();
    }
    const std::vector<float>& left() const { return left_; }
    const std::vector<float>& right() const { return right_; }
    float sampleRate() const { return sampleRate_; }

private:
    std::unique_ptr<SynthEngine> engine_;
    ModuleMessage message_{};
    int32_t prepareResult_ = 1;
    float sampleRate_;
    std::vector<float> left_, right_;
};

// Measurements on a rendered signal.
double rms(std::span<const float> x);
double peak(std::span<const float> x);
bool allFinite(std::span<const float> x);
// Frequency from the spacing of rising zero crossings (interpolated); 0 with fewer than two.
double frequencyByZeroCrossings(std::span<const float> x, double sampleRate);
// Amplitude of the component at `frequency` (a full-scale sine of that frequency gives ~1).
double goertzelAmplitude(std::span<const float> x, double frequency, double sampleRate);
// Index of the first sample whose magnitude reaches `threshold`; -1 when none does.
int64_t impulsePosition(std::span<const float> x, double threshold);

}  // namespace ostinar::test
