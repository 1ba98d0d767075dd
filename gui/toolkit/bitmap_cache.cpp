#include "gui/toolkit/bitmap_cache.h"

#include <map>
#include <mutex>

#include "platform/widgetkit/bitmap.h"

namespace ostinar {

namespace {

struct Cache {
    std::mutex lock;
    std::map<int, CBitmap*> bitmaps;  // each holds the cache's reference
    int users = 0;
};

Cache& cache() {
    static Cache shared;
    return shared;
}

}  // namespace

CBitmap* getBitmap(int resourceId) {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    auto found = c.bitmaps.find(resourceId);
    if (found != c.bitmaps.end()) return found->second;
    auto* bitmap = new CBitmap(resourceId);
    c.bitmaps.emplace(resourceId, bitmap);
    return bitmap;
}

void retainBitmapCache() {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    ++c.users;
}

void releaseBitmapCache() {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    if (c.users == 0 || --c.users > 0) return;
    // Views that still hold a bitmap keep it alive through their own
    // reference; the cache only lets go of its own.
    for (auto& [id, bitmap] : c.bitmaps) bitmap->forget();
    c.bitmaps.clear();
}

int cachedBitmapCount() {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.lock);
    return static_cast<int>(c.bitmaps.size());
}

}  // namespace ostinar
