// Arrangements of the two racks' slot parameters that, taken in turn, stand
// every module of both racks in some slot: arrangement a puts modules
// a * slots, a * slots + 1, ... into the slots in order and leaves the rest
// empty.
#pragma once

#include <algorithm>
#include <vector>

#include "gui/editor/module_rack.h"
#include "gui/editor/rack_1u.h"
#include "gui/editor/rack_2u.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/editor/zorm_interface.h"
#include "gui/editor/zorm_panel.h"

namespace ostinar::test {

struct PlacedRack {
    ModuleRack* rack;
    int x;  // the rack's place in the root panel
    int y;
};

inline std::vector<PlacedRack> placedRacks(ZormPanel& root) {
    ZormDesignPanel* design = root.getDesignPanel();
    const int y = ZormDesignPanel::kY + ZormDesignPanel::kRackY;
    return {{design->getRack2U(), ZormDesignPanel::kX + ZormDesignPanel::kRack2UX, y},
            {design->getRack1U(), ZormDesignPanel::kX + ZormDesignPanel::kRack1UX, y}};
}

// How many arrangements it takes to show every module.
inline int moduleArrangements(ZormPanel& root) {
    int count = 0;
    for (const PlacedRack& r : placedRacks(root)) {
        const int slots = r.rack->getShape().slotCount;
        count = std::max(count, (r.rack->moduleCount() + slots - 1) / slots);
    }
    return count;
}

inline void arrangeModules(ZormPanel& root, ZormInterface& interface, int a) {
    for (const PlacedRack& r : placedRacks(root)) {
        const RackShape& shape = r.rack->getShape();
        for (int s = 0; s < shape.slotCount; ++s) {
            const int module = a * shape.slotCount + s;
            interface.setParameter(shape.firstSlotParameter + s,
                                   module < r.rack->moduleCount() ? static_cast<float>(module) : -1.0f);
        }
    }
}

}  // namespace ostinar::test
