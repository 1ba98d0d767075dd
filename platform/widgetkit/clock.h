// The millisecond clock of every GUI timing (idle ticks, hover, double
// clicks, lamps, cable physics). Monotonic: a wall-clock step back would
// otherwise stop every timer until the clock caught up.
#pragma once

#include <cstdint>

namespace ostinar {

int64_t currentTimeMillis();

}  // namespace ostinar
