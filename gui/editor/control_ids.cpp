/*
 * Translates between the editor's control ids and parameter ids by linear search of small tables;
 * a failed lookup gives null or -1, which callers must test.
 */
#include "gui/editor/control_ids.h"

namespace ostinar::control {

const EffectButton* effectButtonOfControl(int control) {
    for (const EffectButton& b : kEffectButtons)
        if (b.control == control) return &b;
    return nullptr;
}

const EffectButton* effectButtonOfParameter(int id) {
    for (const EffectButton& b : kEffectButtons)
        if (b.bus1 == id || b.bus2 == id) return &b;
    return nullptr;
}

// Passes oscillator numbers 1, 4 and 7 (3 * driver + 1) to compositeMember, so a parameter of a
// driver's second or third oscillator finds no match here unless the two share it.
int compositeShowing(int id) {
    for (int driver = 0; driver < 3; ++driver)
        for (int offset = 0; offset < kShownOffsetCount; ++offset)
            if (compositeMember(offset, 3 * driver + 1) == id) return kDriverControlBase[driver] + offset;
    return -1;
}

int compositeOffset(int control) {
    const int driver = compositeDriver(control);
    // The negative driver is caught first because it would index before the start of
    // kDriverControlBase.
    return driver < 0 ? -1 : control - kDriverControlBase[driver];
}

}  // namespace ostinar::control
