#pragma once
// The 2U rack: four slots 120 px apart (slot parameters 412 to 415) offering
// the three filters, LFO 1, the frequency shifter and the formant filter.
//
// Threads: the GUI thread only (see module_rack.h).

#include <span>

#include "gui/editor/module_rack.h"

namespace ostinar {

class Rack2U : public ModuleRack {
public:
    static constexpr int kFirstSlotParameter = 412;
    static constexpr int kSlotCount = 4;
    static constexpr int kSlotPitch = 120;

    explicit Rack2U(ZormInterface* interface);

    // The modules in menu order: "Filter 1" to "Filter 3", "LFO",
    // "Bode shifter", "Formant".
    static std::span<const RackModule> moduleList();
};

}  // namespace ostinar
