/*
 * Decides whether a rope is hidden by testing the modes in order: solo overrides show-all, and
 * show-all overrides the colour mask.
 */
#include "gui/toolkit/cable_filter.h"

#include "gui/toolkit/rope.h"

namespace ostinar {

bool CableFilter::isHidden(const Rope* rope) const {
    if (soloSelected) return !selected || rope != selected;
    if (showAll) return false;
    const int colour = rope->getColour();
    if (colour >= 1 && colour <= 5) return (hiddenMask & colourBit(colour)) != 0;
    // Colours outside 1 to 5 are shown only through show-all or solo.
    return true;
}

void CableFilter::hideColours(uint32_t bits) {
    hiddenMask |= bits;
    changed = true;
}

void CableFilter::showColours(uint32_t bits) {
    hiddenMask &= ~bits;
    changed = true;
}

void CableFilter::setShowAll(bool on) {
    showAll = on;
    changed = true;
}

void CableFilter::setSoloSelected(bool on) {
    soloSelected = on;
    changed = true;
}

}  // namespace ostinar
