// The system pop-up of an option menu: a JUCE popup menu built from the
// menu's entries and submenus, and the way back from JUCE's answer (an item
// number) to the entry chosen. The answer may come after the menu went (the
// editor closed while the pop-up was open): it is then dropped.
#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace ostinar {

class COptionMenu;

class MenuPopup {
public:
    explicit MenuPopup(COptionMenu& root);

    juce::PopupMenu build();
    // JUCE's answer: 0 when dismissed, else the item number of the choice.
    void deliver(int result) const;

private:
    struct Target {
        std::weak_ptr<const COptionMenu*> menu;
        int index;
    };
    void add(juce::PopupMenu& popup, COptionMenu& menu);

    std::weak_ptr<const COptionMenu*> root;
    std::vector<Target> targets;  // item number n is targets[n - 1]
};

}  // namespace ostinar
