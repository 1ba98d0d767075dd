/*
 * Keeps the callers' values in a fixed table indexed by entry position, apart from the menu's own
 * entries.
 */
#include "gui/toolkit/a_option_menu.h"

namespace ostinar {

AOptionMenu::AOptionMenu(const CRect& size, long tag, CControlListener* listener)
    : COptionMenu(size, listener, tag, nullptr, nullptr, 0) {
    values.fill(-1);
}

bool AOptionMenu::addEntryWithValue(const char* title, int value) {
    addEntry(title ? title : "");
    // Taken from the menu's count after the add, so entries added without a value in between do
    // not shift the table.
    const int index = getNbEntries() - 1;
    if (index >= kMaxValues) return false;
    values[static_cast<std::size_t>(index)] = value;
    return true;
}

int AOptionMenu::getEntryValue(int index) const {
    return index >= 0 && index < kMaxValues ? values[static_cast<std::size_t>(index)] : -1;
}

}  // namespace ostinar
