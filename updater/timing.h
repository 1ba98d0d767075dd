#pragma once

// A scope timer: it logs, when it goes, how long its scope took, under the
// category "timing" at level "notice", as "<label> : <elapsed> <unit>".

#include <cstdint>
#include <string>

namespace Corvane {

class CTiming {
public:
    CTiming(std::string label, bool inMilliseconds);
    virtual ~CTiming();

    // Elapsed milliseconds or microseconds since construction, truncated; the
    // time of this call becomes the stop time.
    virtual std::int64_t Elapsed();
    virtual std::string UnitName() const;

private:
    std::string label_;
    bool inMilliseconds_;
    std::int64_t start_;     // system clock, 100-ns ticks since 1970-01-01 UTC
    std::int64_t stop_ = 0;  // same unit; 0 until the first measurement
};

}  // namespace Corvane
