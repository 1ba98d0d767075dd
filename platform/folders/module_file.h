#pragma once

// Which loaded file (shared library or program) holds a given address.

#include <string>

namespace ostinar {

struct ModuleFile {
    std::string path;  // absolute; empty when the lookup failed
    int error = 0;     // an errno value when it failed
};

// The file mapped at `address`, looked up through the dynamic loader.
ModuleFile moduleFileContaining(const void* address);

// The running program's file.
ModuleFile executableFile();

}  // namespace ostinar
