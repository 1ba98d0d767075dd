#pragma once
// Fourteen-band filter bank of a VCA bus, run in place on the bus's mono sum. A band takes part
// only once a command has given it a gain; with no band enabled the bus passes unchanged.
#include <cstdint>

namespace ostinar {

struct FilterBankSettings {
    int32_t band = 0;   // 0..13
    float quality = 0;  // knob 0..1
    float gainDb = 0;
};

class FilterBankEffect {
public:
    static constexpr int kBands = 14;

    int32_t init(int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers() {}
    void process(float* samples, int32_t count);
    int32_t handleMessage(const FilterBankSettings& s, int32_t code);

    bool bandEnabled(int32_t band) const { return band >= 0 && band < kBands && enabled_[band]; }

private:
    float sampleRate_ = 0;
    int32_t enabled_[kBands] = {};
    float quality_[kBands] = {};
    float gainDb_[kBands] = {};
};

}  // namespace ostinar
