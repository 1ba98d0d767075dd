/*
 * Checks the smoothing steps against the time constants they stand for, and the process-wide locks
 * and failure flag for identity and start value.
 */
#include "plugin/params/constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ostinar {
namespace {

// A one-pole step c has time constant 1 / -ln(1 - c) samples: 1 ms and 8 ms at 44.1 kHz.
TEST(Constants, SmoothingCoefficientsHaveTheirTimeConstants) {
    const double fastSamples = -1.0 / std::log(1.0 - static_cast<double>(smoothingFastCoefficient));
    const double slowSamples = -1.0 / std::log(1.0 - static_cast<double>(smoothingSlowCoefficient));
    EXPECT_NEAR(fastSamples, 44.1, 1e-3);
    EXPECT_NEAR(slowSamples, 352.8, 0.05);
    // The exponents are 1 / 44.1 and 1 / 352.8, and the stored floats must match the result
    // exactly.
    EXPECT_EQ(smoothingFastCoefficient, static_cast<float>(1.0 - std::exp(-0.022675737746041494)));
    EXPECT_EQ(smoothingSlowCoefficient, static_cast<float>(1.0 - std::exp(-0.0028344672182551867)));
}

TEST(Constants, LocksAreOnePerProcessAndDistinct) {
    // Equal addresses on repeated calls mean that callers share one mutex.
    EXPECT_EQ(&presetStoreMutex(), &presetStoreMutex());
    EXPECT_EQ(&controlMapLock(), &controlMapLock());
    EXPECT_NE(&controlMapLock(), &controlMapStateLock());
    EXPECT_NE(&controlMapStateLock(), &autoloadLock());
    EXPECT_FALSE(instanceCreationFailed().load());
}

}  // namespace
}  // namespace ostinar
