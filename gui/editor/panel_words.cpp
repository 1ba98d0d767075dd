/*
 * Turns the labels printed on each picture into words with rows on the whole patch panel, and uses
 * them to place a window view so that its edges cut no word. The list is gathered once, on the
 * first call of panelWords, by adding the panel row of each picture to its labels' glyph rows.
 * wordsCutAt scans that list, and wholeBottomViewTop asks it about both edges of every view it
 * tries.
 */
#include "gui/editor/panel_words.h"

#include <algorithm>
#include <optional>

#include "gui/editor/effects_section_table.h"
#include "gui/editor/modules/filter_panel_table.h"
#include "gui/editor/modules/panel1u_module_tables.h"
#include "gui/editor/panel_labels.h"
#include "gui/editor/toolbar_table.h"
#include "gui/editor/window_height.h"

namespace ostinar::panel_labels {

namespace {

bool inRange(int bitmap, int first, int count) { return bitmap >= first && bitmap < first + count; }

// The panel row a picture's own row 0 stands at; none for the toolbar's.
std::optional<int> panelRowOf(const Print& p) {
    namespace fx = effects_section;
    namespace fp = filter_panel;
    namespace u1 = rack_1u;
    if (p.bitmap == toolbar::kBackground) return std::nullopt;
    if (std::find(fx::kPictureBitmaps.begin(), fx::kPictureBitmaps.end(), p.bitmap) !=
        fx::kPictureBitmaps.end())
        return kSequencerY + fx::kPictureY;
    if (inRange(p.bitmap, fp::kFirstHeaderBitmap, fp::kFilters)) return kRackY + fp::kHeaderY;
    if (inRange(p.bitmap, u1::kEnvelopeHeader, u1::kEnvelopes) ||
        inRange(p.bitmap, u1::kFollowerHeader, u1::kFollowers) ||
        inRange(p.bitmap, u1::kSampleAndHoldHeader, u1::kSampleAndHolds))
        return kRackY + k1UTitleBand.y;
    // A plate is told by its height alone, so the pictures known by their ids are sorted out
    // first.
    if (p.height == kModuleHeight) return kRackY;
    // The front panel's picture is the patch panel's own.
    return 0;
}

std::vector<PanelWord> gather() {
    std::vector<PanelWord> out;
    for (const Print& p : prints()) {
        const std::optional<int> dy = panelRowOf(p);
        if (!dy) continue;
        for (const Label& l : p.labels) {
            const int top = glyphTop(l) + *dy;
            out.push_back({l.text, p.bitmap, top, top + l.face.glyphHeight});
        }
    }
    return out;
}

}  // namespace

const std::vector<PanelWord>& panelWords() {
    static const std::vector<PanelWord> all = gather();
    return all;
}

std::vector<const PanelWord*> wordsCutAt(int row) {
    std::vector<const PanelWord*> cut;
    for (const PanelWord& w : panelWords()) {
        // Both comparisons are strict: a word with top 100 and bottom 107 is cut at rows 101 to
        // 106, but not at 100 or 107, where the edge only touches it.
        if (w.top < row && row < w.bottom) cut.push_back(&w);
    }
    return cut;
}

int wholeBottomViewTop(int height) {
    const int unraised = window::bottomViewTop(height);
    const int view = height - window::kToolbarHeight;
    // Goes up from the unraised row one at a time, so the first hit is the smallest raise. From an
    // unraised row 25 the tries end at row 0, not at -15.
    for (int top = unraised; top >= std::max(0, unraised - kMostRaise); --top) {
        if (wordsCutAt(top).empty() && wordsCutAt(top + view).empty()) return top;
    }
    return unraised;
}

}  // namespace ostinar::panel_labels
