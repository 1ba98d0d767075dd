// Xlib, loaded at run time as JUCE loads it: the plug-in links no X library,
// so a process that never shows a window loads none.
#pragma once

namespace ostinar {

// The library's handle, loaded at the first call and kept for the life of
// the process; null without Xlib.
void* xlibLibrary();

}  // namespace ostinar
