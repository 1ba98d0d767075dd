#pragma once
// The bus filter bank's bands as their definition gives them, and the level each band's analogue
// prototype gives a tone: what renders through the bank are measured against.
#include <cmath>
#include <complex>
#include <cstdint>

namespace ostinar::test {

// Type, frequency and, for the bells, the frequency whose ratio to the band's gives Q at the
// knob's centre.
enum class BandShape { LowShelf, Bell, HighShelf };
struct BandSpec {
    int32_t index;
    BandShape shape;
    double hz, baseHz;
};
inline constexpr BandSpec kLowShelfBand{0, BandShape::LowShelf, 80.0, 0.0};
inline constexpr BandSpec kBand8{8, BandShape::Bell, 1400.0, 1000.0};
inline constexpr BandSpec kBand12{12, BandShape::Bell, 5600.0, 2400.0};
inline constexpr BandSpec kHighShelfBand{13, BandShape::HighShelf, 6400.0, 0.0};

// Q for a knob: the centre gives frequency / base, each end multiplies or divides that by 11; the
// shelves keep 0.707.
inline double bandQ(const BandSpec& b, double knob) {
    if (b.shape != BandShape::Bell) return 0.707;
    const double centre = b.hz / b.baseHz;
    return knob >= 0.5 ? centre * (1.0 + 20.0 * (knob - 0.5)) : centre / (1.0 + 20.0 * (0.5 - knob));
}

// The prototype's level in dB at the analogue frequency the bilinear transform maps `hz` to,
// relative to the band's pre-warped corner. A cut is the inverse of the same boost.
inline double prototypeDb(const BandSpec& b, double knob, double gainDb, double hz, double rate) {
    const double x = std::tan(M_PI * hz / rate) / std::tan(M_PI * b.hz / rate);
    const double g = std::pow(10.0, std::fabs(gainDb) / 20.0), q = bandQ(b, knob);
    const std::complex<double> s(0.0, x);
    const std::complex<double> d = s * s + s / q + 1.0;
    std::complex<double> n = s * s + g * s / q + 1.0;
    if (b.shape == BandShape::LowShelf) n = s * s + std::sqrt(g) * s / q + g;
    if (b.shape == BandShape::HighShelf) n = g * s * s + std::sqrt(g) * s / q + 1.0;
    const double db = 20.0 * std::log10(std::abs(n / d));
    return gainDb < 0.0 ? -db : db;
}

}  // namespace ostinar::test
