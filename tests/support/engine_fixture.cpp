/*
 * Prepares a SynthEngine, gathers the stereo audio it renders and measures signals. The
 * constructor prepares the engine, and each pullFrames call adds to the two channel buffers until
 * clearOutput empties them. The measurements are free functions over a span, so a test can pass a
 * whole channel or a slice of it.
 */
#include "engine_fixture.h"

#include <cmath>
#include <numbers>

namespace ostinar::test {

EngineFixture::EngineFixture(float sampleRate, int32_t channels)
    : engine_(std::make_unique<SynthEngine>()), sampleRate_(sampleRate) {
    message_.channels = channels;
    prepareResult_ = engine_->prepare(message_);
    if (prepareResult_ == 0) engine_->setSampleRate(sampleRate);
}

void EngineFixture::pullFrames(int32_t frames) {
    std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
    int32_t done = 0;
    while (done < frames) {
        int32_t n = frames - done;
        int32_t more = 0;
        // n goes in as the frames still wanted and is read back as the frames delivered, so a
        // short answer leads to another call.
        engine_->pullReplacing(l.data() + done, r.data() + done, n, more);
        if (n <= 0) break;
        done += n;
    }
    left_.insert(left_.end(), l.begin(), l.begin() + done);
    right_.insert(right_.end(), r.begin(), r.begin() + done);
}

double rms(std::span<const float> x) {
    if (x.empty()) return 0.0;
    double sum = 0.0;
    for (float v : x) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

double peak(std::span<const float> x) {
    double p = 0.0;
    for (float v : x) p = std::max(p, std::fabs(static_cast<double>(v)));
    return p;
}

bool allFinite(std::span<const float> x) {
    for (float v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

double frequencyByZeroCrossings(std::span<const float> x, double sampleRate) {
    double first = -1.0, last = -1.0;
    int64_t crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            // A straight line between the two samples places the crossing: -1 then 3 crosses 0.25
            // of a sample after the first.
            const double t = static_cast<double>(i - 1) + x[i - 1] / static_cast<double>(x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // N crossings span N - 1 periods: 5 crossings over 400 samples at 44100 Hz give 4 * 44100 /
    // 400 = 441 Hz.
    return static_cast<double>(crossings - 1) * sampleRate / (last - first);
}

double goertzelAmplitude(std::span<const float> x, double frequency, double sampleRate) {
    if (x.empty()) return 0.0;
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (float v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can leave this slightly below zero, hence the clamp before the square root.
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(x.size());
}

int64_t impulsePosition(std::span<const float> x, double threshold) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(static_cast<double>(x[i])) >= threshold) return static_cast<int64_t>(i);
    return -1;
}

}  // namespace ostinar::test
