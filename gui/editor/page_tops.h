#pragma once
// Where a page button's view begins. A view that reaches the panel's bottom
// (the keyboard's page, and the front panel's in the tallest windows) would
// begin where the window's height puts it, and its toolbar would cut the
// words printed across that row: at those heights it begins a few rows
// higher, where the toolbar cuts none and the window's lower edge cuts none
// of the keyboard panel's. The rows are found at build time from the print
// (tools/page-tops).

#include <span>

namespace ostinar::window {

struct RaisedTop {
    int height;
    int top;
};

// The generated table: the window heights the steps take whose view down to
// the panel's bottom begins higher than the frame would put it.
std::span<const RaisedTop> raisedTops();

// The first panel row of the view a page asking for `scroll` shows in a
// window of `height`.
int pageTop(int scroll, int height);

}  // namespace ostinar::window
