#pragma once

// The maker's own exception type: what Plugshell's render callback catches
// and logs when rendering a block fails, its message read through what().

#include <stdexcept>

namespace Corvane {

class CException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace Corvane
