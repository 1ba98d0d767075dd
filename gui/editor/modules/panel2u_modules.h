#pragma once
// The LFO 1, frequency shifter and formant filter panels of the 2U rack. Each
// builds its controls from its tables (panel2u_module_tables.h) with records
// of its own where it has them; the panel owns both and frees them with
// itself. The filter panel is in zorm_filter_panel.h.
//
// Threads: the GUI thread only.

#include <string>

#include "gui/editor/module_panel.h"
#include "gui/editor/modules/panel2u_module_tables.h"

namespace ostinar {

class ALamp;

class Panel2ULFO : public Panel2U {
public:
    static constexpr int kBackground = panel2u::kLfoBackground;

    Panel2ULFO(ZormInterface* interface, std::string name, ModifiableRack* rack);

    // The tick lamp lights on each cycle of LFO 1, read once per idle pass.
    void idle() override;
    ALamp* getTickLamp() const { return tickLamp; }

private:
    ALamp* tickLamp = nullptr;
};

class Panel2UBode : public Panel2U {
public:
    static constexpr int kBackground = panel2u::kBodeBackground;

    Panel2UBode(ZormInterface* interface, std::string name, ModifiableRack* rack);
};

class Panel2UFormant : public Panel2U {
public:
    static constexpr int kBackground = panel2u::kFormantBackground;

    Panel2UFormant(ZormInterface* interface, std::string name, ModifiableRack* rack);
};

}  // namespace ostinar
