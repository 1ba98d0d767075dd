/*
 * Paints the value popups as a box with up to three text lines stacked by lineRect. The
 * constructors fix only the size, at position 0, 0, and whoever shows a popup has to place it.
 * Names and values are fetched on each draw, so a repaint shows the current ones.
 */
#include "gui/toolkit/value_popups.h"

#include "gui/toolkit/instrument_interface.h"

namespace ostinar {

namespace {

// The three text lines of a popup, relative to its corner.
constexpr int kLineTops[] = {2, 15, 28};
// Equals the spacing of the line tops, so lines touch without overlapping. The second ends at 28
// and the third at 41, inside the popup heights of 30 and 43.
constexpr int kLineHeight = 13;
constexpr int kTextLeft = 4;
constexpr int kTextRightMargin = 8;

CRect lineRect(int x, int y, int width, int line) {
    return CRect(x + kTextLeft, y + kLineTops[line], x + width - kTextRightMargin,
                 y + kLineTops[line] + kLineHeight);
}

}  // namespace

AControlPopup::AControlPopup(InstrumentInterface* i, int id, int second)
    : instrument(i), parameterId(id), secondParameterId(second) {
    // Id 0 counts as a real second parameter; only a negative id gives the lower, two-line box.
    setBounds(0, 0, kWidth, second >= 0 ? kHeightTwo : kHeightOne);
}

void AControlPopup::draw(CDrawContext* context, int dx, int dy) {
    drawPopupBox(context, CRect(dx, dy, dx + kWidth - 1, dy + height - 1));
    // Without an instrument the popup remains an empty box.
    if (!instrument) return;
    drawPopupLine(context, instrument->longName(parameterId), lineRect(dx, dy, width, 0), true);
    drawPopupLine(context, instrument->displayText(parameterId), lineRect(dx, dy, width, 1), false);
    if (secondParameterId >= 0) {
        const std::string third = instrument->longName(secondParameterId) + " : " +
                                  instrument->displayText(secondParameterId) + " (right click)";
        drawPopupLine(context, third, lineRect(dx, dy, width, 2), false);
    }
}

AOscFreqPopup::AOscFreqPopup(const std::string* n, InstrumentInterface* i, int coarse, int fine)
    : name(n), instrument(i), coarseId(coarse), fineId(fine) {
    setBounds(0, 0, kWidth, kHeight);
}

void AOscFreqPopup::draw(CDrawContext* context, int dx, int dy) {
    drawPopupBox(context, CRect(dx, dy, dx + kWidth - 1, dy + kHeight - 1));
    // The name comes from its own pointer and not from the instrument, so it is drawn before the
    // instrument check and shows even when there is none.
    if (name) drawPopupLine(context, *name, lineRect(dx, dy, width, 0), true);
    if (!instrument) return;
    drawPopupLine(context, "Coarse tune: " + instrument->displayText(coarseId), lineRect(dx, dy, width, 1),
                  false);
    drawPopupLine(context, "Fine tune: " + instrument->displayText(fineId) + " (right click)",
                  lineRect(dx, dy, width, 2), false);
}

}  // namespace ostinar
