#pragma once

// The updater's resources: the folder under which the release notes are
// written. Nothing sets it, so it stays empty and the notes go to "temp"
// under the working directory.

#include "log/singleton.h"

#include <string>

namespace Corvane {

class Resources : public ostinar::CSingleton<Resources> {
public:
    // A copy of the folder; an empty one is logged as an error.
    std::string GetFolder() const;

private:
    std::string folder_;
};

}  // namespace Corvane
