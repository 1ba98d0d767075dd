#include "engine/ports.h"

namespace ostinar {

namespace {
// Zero-initialised and never written: the sample view of ports that carry no samples.
alignas(64) const float kSilence[kSilentHistory + kSilentLength] = {};
}  // namespace

const float* silentSamples() { return kSilence + kSilentHistory; }

}  // namespace ostinar
