// The plug-in library's own bitmap resources: PNG images compiled into the
// library and found by their numeric id.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostinar {

struct BitmapResource {
    long id;
    int width;
    int height;
    const uint8_t* png;
    std::size_t pngSize;
};

// The resource of that id, or null when the library has none.
const BitmapResource* findBitmapResource(long id);

// Every resource, ordered by id.
const BitmapResource* bitmapResourcesBegin();
const BitmapResource* bitmapResourcesEnd();

}  // namespace ostinar
