#pragma once
// Measurements on rendered audio for DSP tests: single-frequency amplitudes
// (windowed Goertzel), frequency from zero crossings, levels in dB.

#include <cmath>
#include <cstddef>
#include <vector>

namespace ostinar::test {

inline constexpr double kTwoPi = 6.283185307179586476925286766559;

inline double toDb(double ratio) { return 20.0 * std::log10(ratio); }

// Amplitude of the component at freqHz in x[start, start + n), under a
// 4-term Blackman-Harris window (side lobes below -92 dB, main lobe +-4 bins
// of sampleRate / n): a sine of amplitude A reads A.
inline double toneAmplitude(const std::vector<float>& x, double freqHz, double sampleRate, std::size_t start,
                            std::size_t n) {
    const double w = kTwoPi * freqHz / sampleRate;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = kTwoPi * double(i) / double(n);
        const double win =
            0.35875 - 0.48829 * std::cos(u) + 0.14128 * std::cos(2.0 * u) - 0.01168 * std::cos(3.0 * u);
        windowSum += win;
        const double s0 = double(x[start + i]) * win + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos(w);
    const double im = s2 * std::sin(w);
    return 2.0 * std::sqrt(re * re + im * im) / windowSum;
}

inline double mean(const std::vector<float>& x, std::size_t start, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = start; i < start + n; ++i) sum += x[i];
    return sum / double(n);
}

// Times (in samples, interpolated) where x - level falls through zero.
inline std::vector<double> fallingCrossings(const std::vector<float>& x, std::size_t start, std::size_t n,
                                            double level = 0.0) {
    std::vector<double> t;
    for (std::size_t i = start + 1; i < start + n; ++i) {
        const double a = double(x[i - 1]) - level;
        const double b = double(x[i]) - level;
        if (a > 0.0 && b <= 0.0) t.push_back(double(i - 1) + a / (a - b));
    }
    return t;
}

// Mean frequency over x[start, start + n) from its falling crossings of
// `level`; 0 when fewer than two are found.
inline double crossingFrequency(const std::vector<float>& x, double sampleRate, std::size_t start,
                                std::size_t n, double level = 0.0) {
    const std::vector<double> t = fallingCrossings(x, start, n, level);
    if (t.size() < 2) return 0.0;
    return double(t.size() - 1) * sampleRate / (t.back() - t.front());
}

}  // namespace ostinar::test
