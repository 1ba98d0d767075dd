#pragma once
// Measurements of rendered sounds that a listener would judge them by: where
// the energy of the spectrum lies (centroid, share below a frequency), the
// pitch of a stretch, and how alike two signals are (correlation at a lag).

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace ostinar::test {

// In-place radix-2 transform of a (its size a power of two); the inverse
// leaves the result scaled by the size.
inline void fft(std::vector<std::complex<double>>& a, bool inverse = false) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double turn = (inverse ? 2.0 : -2.0) * std::numbers::pi / double(len);
        for (std::size_t i = 0; i < n; i += len) {
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> w = std::polar(1.0, turn * double(k));
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

inline std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Power spectrum of x[from, from + n) under a Hann window, n a power of two:
// bin k at k * rate / n, for k = 0 .. n / 2.
inline std::vector<double> powerSpectrum(const std::vector<float>& x, std::size_t from, std::size_t n) {
    std::vector<std::complex<double>> a(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = x[from + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n)));
    fft(a);
    std::vector<double> power(n / 2 + 1);
    for (std::size_t k = 0; k <= n / 2; ++k) power[k] = std::norm(a[k]);
    return power;
}

// For every lag 0 .. maxLag, the normalised correlation of a[from + lag,
// from + lag + n) with b[from, from + n): 1 where a repeats b that much later.
inline std::vector<double> laggedCorrelations(const std::vector<float>& a, const std::vector<float>& b,
                                              std::size_t from, std::size_t n, std::size_t maxLag) {
    const std::size_t size = powerOfTwoAtLeast(2 * n + maxLag);
    std::vector<std::complex<double>> fa(size), fb(size);
    for (std::size_t i = 0; i < n + maxLag; ++i) fa[i] = a[from + i];
    double bb = 0.0;
    for (std::size_t i = 0; i < n; ++i) fb[i] = b[from + i], bb += double(b[from + i]) * b[from + i];
    fft(fa);
    fft(fb);
    for (std::size_t k = 0; k < size; ++k) fa[k] *= std::conj(fb[k]);
    fft(fa, true);
    // The energy of each lag's stretch of a, from running sums.
    std::vector<double> squares(n + maxLag + 1, 0.0);
    for (std::size_t i = 0; i < n + maxLag; ++i)
        squares[i + 1] = squares[i] + double(a[from + i]) * a[from + i];
    std::vector<double> r(maxLag + 1, 0.0);
    for (std::size_t lag = 0; lag <= maxLag; ++lag) {
        const double aa = squares[lag + n] - squares[lag];
        if (aa > 0.0 && bb > 0.0) r[lag] = fa[lag].real() / double(size) / std::sqrt(aa * bb);
    }
    return r;
}

// The amplitude-weighted mean frequency of the spectrum, in Hz: how bright
// the stretch sounds.
inline double spectralCentroid(const std::vector<float>& x, std::size_t from, std::size_t n, double rate) {
    const std::vector<double> power = powerSpectrum(x, from, n);
    double weighted = 0.0, total = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double magnitude = std::sqrt(power[k]);
        weighted += magnitude * double(k) * rate / double(n);
        total += magnitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// The share of the stretch's power below `hz`.
inline double powerShareBelow(const std::vector<float>& x, std::size_t from, std::size_t n, double rate,
                              double hz) {
    const std::vector<double> power = powerSpectrum(x, from, n);
    double below = 0.0, total = 0.0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        total += power[k];
        if (double(k) * rate / double(n) < hz) below += power[k];
    }
    return total > 0.0 ? below / total : 0.0;
}

// The fundamental of x[from, from + n) between lo and hi Hz by the cumulative
// mean normalised difference (the first lag whose dip falls below 0.15, else
// the deepest), refined by a parabola; 0 when nothing periodic is found.
inline double pitch(const std::vector<float>& x, std::size_t from, std::size_t n, double rate, double lo,
                    double hi) {
    const auto minLag = static_cast<std::size_t>(rate / hi), maxLag = static_cast<std::size_t>(rate / lo) + 1;
    if (maxLag + 2 >= n) return 0.0;
    const std::size_t width = n - maxLag - 2;
    std::vector<double> d(maxLag + 2, 1.0);
    double running = 0.0;
    for (std::size_t lag = 1; lag < d.size(); ++lag) {
        double sum = 0.0;
        for (std::size_t i = 0; i < width; ++i) {
            const double diff = double(x[from + i]) - double(x[from + i + lag]);
            sum += diff * diff;
        }
        running += sum;
        d[lag] = running > 0.0 ? sum * double(lag) / running : 1.0;
    }
    std::size_t best = 0;
    for (std::size_t lag = std::max<std::size_t>(minLag, 1); lag <= maxLag; ++lag) {
        if (d[lag] < 0.15) {
            while (lag + 1 <= maxLag && d[lag + 1] < d[lag]) ++lag;
            best = lag;
            break;
        }
        if (best == 0 || d[lag] < d[best]) best = lag;
    }
    if (best == 0 || d[best] > 0.5) return 0.0;
    const double l = d[best - 1], c = d[best], r = d[best + 1];
    const double denominator = l - 2.0 * c + r;
    const double lag = denominator > 0.0 ? double(best) + 0.5 * (l - r) / denominator : double(best);
    return rate / lag;
}

// Pearson correlation of a[from + lag, to + lag) with b[from, to).
inline double correlation(const std::vector<float>& a, const std::vector<float>& b, std::size_t from,
                          std::size_t to, std::size_t lag = 0) {
    double ab = 0.0, aa = 0.0, bb = 0.0, sa = 0.0, sb = 0.0;
    const double n = double(to - from);
    for (std::size_t i = from; i < to; ++i) {
        const double u = a[i + lag], v = b[i];
        ab += u * v, aa += u * u, bb += v * v, sa += u, sb += v;
    }
    const double cov = ab - sa * sb / n, va = aa - sa * sa / n, vb = bb - sb * sb / n;
    return va > 0.0 && vb > 0.0 ? cov / std::sqrt(va * vb) : 0.0;
}

}  // namespace ostinar::test
