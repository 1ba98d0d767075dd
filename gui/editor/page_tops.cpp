/*
 * Swaps in the table's top for a bottom-reaching view whose exact height is listed; other views
 * keep theirs.
 */
#include "gui/editor/page_tops.h"

#include "gui/editor/window_height.h"

namespace ostinar::window {

int pageTop(int scroll, int height) {
    const int top = viewTop(scroll, height);
    if (top != bottomViewTop(height)) return top;
    for (const RaisedTop& r : raisedTops()) {
        if (r.height == height) return r.top;
    }
    return top;
}

}  // namespace ostinar::window
