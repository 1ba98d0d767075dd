// The rows every printed word takes on the patch panel, wherever its picture
// stands: the front panel's own print, both faces of the effect page in the
// sequencer panel, and every module plate with its header in the racks' row
// (a slot may show any plate). An edge of the window between two rows cuts
// every word standing on both; the page views begin where the toolbar cuts
// none (page_tops.h).
#pragma once

#include <string>
#include <vector>

namespace ostinar::panel_labels {

struct PanelWord {
    std::string text;
    int bitmap = 0;
    // The glyphs' rows on the patch panel, [top, bottom).
    int top = 0;
    int bottom = 0;
};

const std::vector<PanelWord>& panelWords();

// The words an edge right above panel row `row` cuts.
std::vector<const PanelWord*> wordsCutAt(int row);

// Raising a view that shows the panel down to its bottom hides the panel's
// last rows: never more than a window step.
inline constexpr int kMostRaise = 40;

// The first row of a window of `height` that shows the panel down to its
// bottom, raised as little as needed so that neither its toolbar edge nor
// its lower edge cuts a word; the unraised row where no raise up to
// kMostRaise finds one.
int wholeBottomViewTop(int height);

}  // namespace ostinar::panel_labels
