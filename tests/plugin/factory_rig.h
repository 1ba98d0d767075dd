#pragma once
// The factory presets played as a host plays them: one instance of the
// instrument loaded through its exported entry, its state handed over as a
// chunk, MIDI at block starts, and both output channels kept for measuring.

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vst2/host/vst2_session.h"
#include "plugin/params/program_record.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar::test {

inline constexpr double kFactoryRate = 44100.0;
inline constexpr VstInt32 kFactoryBlock = 512;

inline std::size_t frameAt(double seconds) { return static_cast<std::size_t>(seconds * kFactoryRate); }

inline double rms(const std::vector<float>& x, double fromS, double toS) {
    const std::size_t a = frameAt(fromS), b = frameAt(toS);
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(b - a));
}

inline double peak(const std::vector<float>& x, double fromS, double toS) {
    double p = 0.0;
    for (std::size_t i = frameAt(fromS); i < frameAt(toS); ++i) p = std::max(p, double(std::fabs(x[i])));
    return p;
}

// The strongest frequency between lo and hi Hz in a Hann-windowed stretch:
// a 0.25 Hz scan of the spectrum, refined by a parabola through the peak.
inline double dominantFrequency(const std::vector<float>& x, double fromS, double toS, double lo, double hi) {
    const std::size_t a = frameAt(fromS), n = frameAt(toS - fromS);
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i)
        w[i] = x[a + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1)));
    auto power = [&](double f) {
        const double c = 2.0 * std::cos(2.0 * std::numbers::pi * f / kFactoryRate);
        double s1 = 0.0, s2 = 0.0;
        for (double v : w) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    constexpr double kStep = 0.25;
    double best = lo, bestPower = -1.0;
    for (double f = lo; f <= hi; f += kStep) {
        const double p = power(f);
        if (p > bestPower) bestPower = p, best = f;
    }
    const double l = power(best - kStep), r = power(best + kStep);
    const double denominator = l - 2.0 * bestPower + r;
    return denominator < 0.0 ? best + 0.5 * kStep * (l - r) / denominator : best;
}

inline double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The design of the factory preset of that name, or null.
inline const factory::PresetDesign* factoryDesign(std::string_view name) {
    for (const factory::PresetDesign& design : factory::factoryPresets())
        if (design.name == name) return &design;
    return nullptr;
}

// One instance of the instrument, played with MIDI notes at block starts.
class Instrument {
public:
    explicit Instrument(double tempoBpm = 120.0)
        : session(OSTINAR_SO,
                  {.sampleRate = kFactoryRate, .blockSize = kFactoryBlock, .tempoBpm = tempoBpm}) {}

    void setState(const ProgramRecord& record) {
        std::vector<std::uint8_t> chunk(sizeof record);
        std::memcpy(chunk.data(), &record, sizeof record);
        session.plugin().setChunk(chunk, true);
    }
    void setParameter(VstInt32 id, float value) { session.plugin().setParameter(id, value); }

    void midi(unsigned char status, unsigned char data1, unsigned char data2) {
        session.midi(status, data1, data2);
    }
    void noteOn(int note) { session.noteOn(note); }
    void noteOff(int note) { midi(0x80, static_cast<unsigned char>(note), 0); }

    // Renders whole blocks for about `seconds` and appends both channels.
    void render(double seconds) {
        const auto blocks = static_cast<int>(std::ceil(seconds * kFactoryRate / kFactoryBlock));
        std::vector<float> l(kFactoryBlock), r(kFactoryBlock);
        for (int b = 0; b < blocks; ++b) {
            session.process(l.data(), r.data(), kFactoryBlock);
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
    }
    double now() const { return double(left.size()) / kFactoryRate; }

    std::vector<float> left, right;

private:
    Vst2Session session;
};

}  // namespace ostinar::test
