// factory-presets OUTPUT_FOLDER: writes the factory library as a data folder's
// "save" tree under OUTPUT_FOLDER, ready to be copied into the data folder.
#include <cstdio>
#include <string>

#include "tools/factory-presets/factory_library.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: factory-presets OUTPUT_FOLDER\n");
        return 2;
    }
    std::string error;
    if (!ostinar::factory::writeFactoryLibrary(argv[1], error)) {
        std::fprintf(stderr, "factory-presets: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
