#pragma once
// One pixel of a window as the X server holds it, 0xRRGGBB; 0 when the
// server cannot give it (the window is gone or not mapped yet).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ostinar::test {

inline unsigned long windowPixel(Display* display, Window window, int x, int y) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return p;
}

}  // namespace ostinar::test
