/*
 * Measures how long a scope runs by reading the system clock at construction and again in
 * Elapsed(), which the destructor calls for its log line.
 */
#include "updater/timing.h"

#include "log/clog.h"

#include <chrono>
#include <utility>

namespace Corvane {

namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
constexpr std::int64_t kTicksPerMs = 10'000;
constexpr std::int64_t kTicksPerMicros = 10;

std::int64_t nowTicks() {
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

CTiming::CTiming(std::string label, bool inMilliseconds)
    : label_(std::move(label)), inMilliseconds_(inMilliseconds), start_(nowTicks()) {}

CTiming::~CTiming() {
    // Virtual calls made from a destructor resolve to CTiming's own versions, even for a derived
    // object.
    const std::int64_t elapsed = Elapsed();
    ostinar::CSingleton<ostinar::CLog>::GetInstance()->Notice("timing", label_, " : ", elapsed, " ",
                                                              UnitName());
}

std::int64_t CTiming::Elapsed() {
    stop_ = nowTicks();
    // Integer division drops the remainder: 25,999 ticks give 2 ms, or 2,599 micros.
    return (stop_ - start_) / (inMilliseconds_ ? kTicksPerMs : kTicksPerMicros);
}

std::string CTiming::UnitName() const { return inMilliseconds_ ? "ms" : "micros"; }

}  // namespace Corvane
