#include "engine/modules/filter_bank.h"

namespace ostinar {

int32_t FilterBankEffect::init(int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    for (auto& e : enabled_) e = 0;
    return 0;
}

void FilterBankEffect::setSampleRate(float sr) { sampleRate_ = sr; }

void FilterBankEffect::process(float* /*samples*/, int32_t /*count*/) {
    // Band sections are not wired in yet; the bus passes unchanged.
}

int32_t FilterBankEffect::handleMessage(const FilterBankSettings& s, int32_t code) {
    if (code != 3 || s.band < 0 || s.band >= kBands) return 0;
    quality_[s.band] = s.quality;
    gainDb_[s.band] = s.gainDb;
    return 0;
}

}  // namespace ostinar
