// The process-wide bitmap cache: one bitmap per resource id, shared by every
// editor of every plug-in instance. Editors register as users while they
// live; when the last one goes, every bitmap is released and the next
// request loads its resource again.
//
// The cache is guarded: an editor may be destroyed on another thread than
// the one on which a second editor is drawing or fetching bitmaps.
#pragma once

namespace ostinar {

class CBitmap;

// The bitmap of that resource id, loaded on its first request; the cache
// owns it. A missing resource gives a cached empty bitmap that draws nothing.
CBitmap* getBitmap(int resourceId);

void retainBitmapCache();
void releaseBitmapCache();

// How many bitmaps the cache holds now (for tests and diagnostics).
int cachedBitmapCount();

}  // namespace ostinar
