// Which ropes of a cable view are shown: all of them, only the selected one,
// or those whose colour is not hidden. A change asks for a full cable redraw.
#pragma once

#include <cstdint>

namespace ostinar {

class Rope;

class CableFilter {
public:
    // Bit n - 1 of the mask hides cable colour n.
    static constexpr uint32_t colourBit(int colour) { return 1u << (colour - 1); }

    bool isHidden(const Rope* rope) const;
    void hideColours(uint32_t bits);
    void showColours(uint32_t bits);
    void setShowAll(bool on);
    void setSoloSelected(bool on);
    // Does not ask for a redraw: the view's selection does.
    void setSelected(Rope* rope) { selected = rope; }
    Rope* getSelected() const { return selected; }
    uint32_t getHiddenMask() const { return hiddenMask; }
    bool hasChanged() const { return changed; }
    void clearChanged() { changed = false; }

private:
    Rope* selected = nullptr;
    uint32_t hiddenMask = 0;
    bool showAll = false;
    bool soloSelected = false;
    bool changed = false;
};

}  // namespace ostinar
