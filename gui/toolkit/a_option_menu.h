// The option menu of the jack menus: each entry may carry a value of the
// caller's (a jack number), read back from the chosen entry.
#pragma once

#include <array>

#include "platform/widgetkit/option_menu.h"

namespace ostinar {

class AOptionMenu : public COptionMenu {
public:
    static constexpr int kMaxValues = 256;

    AOptionMenu(const CRect& size, long tag, CControlListener* listener);

    // Adds the entry; stores `value` for it unless the menu now has more
    // than kMaxValues entries (then false, the entry still added).
    bool addEntryWithValue(const char* title, int value);
    // The value of entry `index`; -1 for an entry without one and for an
    // index outside the table.
    int getEntryValue(int index) const;

private:
    std::array<int, kMaxValues> values;
};

}  // namespace ostinar
