/*
 * Counts whole milliseconds from steady_clock's arbitrary epoch, so only differences between
 * readings mean anything.
 */
#include "platform/widgetkit/clock.h"

#include <chrono>

namespace ostinar {

int64_t currentTimeMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace ostinar
