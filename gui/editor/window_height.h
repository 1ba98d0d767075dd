#pragma once
// The editor window's height: the width is fixed, the height (toolbar
// included) steps by 40 pixels between a floor and the patch panel's own
// height; the keyboard-only view uses a shorter window of its own.

#include <algorithm>
#include <vector>

namespace ostinar::window {

inline constexpr int kWidth = 1016;
inline constexpr int kToolbarHeight = 24;
inline constexpr int kPanelHeight = 1360;
inline constexpr int kDefaultHeight = 646;
inline constexpr int kMinHeight = 400;
inline constexpr int kMaxHeight = kPanelHeight;
inline constexpr int kStepHeight = 40;
inline constexpr int kKeyboardOnlyHeight = 348;

// Where the page views scroll the patch panel to: the sequencer and effects,
// the front panel and the keyboard. The frame keeps a view inside the panel,
// so the keyboard's page starts higher in all but the shortest windows.
inline constexpr int kTopScroll = 0;
inline constexpr int kFrontScroll = 322;
inline constexpr int kKeyboardScroll = 1013;
inline constexpr int kPageScrolls[] = {kTopScroll, kFrontScroll, kKeyboardScroll};

// The first panel row of a window of `height` that shows the panel down to
// its bottom edge.
constexpr int bottomViewTop(int height) { return std::max(0, kPanelHeight - (height - kToolbarHeight)); }

// The panel row a window of `height` shows first when asked to scroll to
// `scroll`: right under the toolbar, which cuts whatever stands across it.
constexpr int viewTop(int scroll, int height) { return std::clamp(scroll, 0, bottomViewTop(height)); }

// The toolbar's "+" and "-": one step, kept within the floor and the panel.
constexpr int stepUp(int height) { return std::min(height + kStepHeight, kMaxHeight); }
constexpr int stepDown(int height) { return std::max(height - kStepHeight, kMinHeight); }

// Every height the steps take the window to from the default one, lowest
// first: the default's own series, and once the floor or the panel's height
// is reached, the series from there.
inline std::vector<int> heightsTaken() {
    std::vector<int> taken{kDefaultHeight};
    for (std::size_t i = 0; i < taken.size(); ++i) {
        for (int next : {stepUp(taken[i]), stepDown(taken[i])}) {
            if (std::find(taken.begin(), taken.end(), next) == taken.end()) taken.push_back(next);
        }
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

// A height read from the preferences file, which anyone may have edited.
constexpr int clampStoredHeight(int height) { return std::clamp(height, kMinHeight, kMaxHeight); }

}  // namespace ostinar::window
