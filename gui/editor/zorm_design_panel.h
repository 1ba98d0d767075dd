#pragma once
// The fixed front panel of the instrument: the part of the patch panel that
// stays when rack modules are exchanged. It holds the oscillator bank with
// its three drivers, the sixteen-channel mixer, both VCAs, LFO 2 and the
// bottom row of jacks, and lights the LFO 2 and external-input lamps at
// every idle. Its controls come from the tables of design_panel_*.h, built
// in the order they are drawn, take the mouse (last first) and appear in
// the cable menus.
//
// Ownership: the panel owns every control it builds (children), its style
// records, label arrays and menu-only jacks (its kit); all go with it when
// the root panel is destroyed at the editor's close.
//
// Threads: the GUI thread only. Parameter changes reach the controls through
// the editor's mailbox at its idle; the lamps read the engine's
// read-and-clear flags there.

#include <array>
#include <span>
#include <vector>

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_panel.h"

namespace ostinar {

class ALamp;
class Rack1U;
class Rack2U;
class ZormInterface;

class ZormDesignPanel : public APanel {
public:
    // Where the root panel places it.
    static constexpr int kX = 3;
    static constexpr int kY = 332;
    static constexpr int kWidth = 1013;
    static constexpr int kHeight = 681;
    // Where the racks stand, each 480 x 237.
    static constexpr int kRack2UX = 28;
    static constexpr int kRack1UX = 508;
    static constexpr int kRackY = 11;

    explicit ZormDesignPanel(ZormInterface* interface);
    ~ZormDesignPanel() override;

    // Lights the lamps from this idle's read-outs, then the children's idle.
    void idle() override;

    // The style records the panel owns and its control tables in build order.
    static std::span<const StyleRow> styleRows();
    static std::span<const std::span<const ControlRow>> buildOrder();

    // The controls of table n of buildOrder(), in row order.
    const std::vector<AComponent*>& controlsOf(std::size_t table) const { return controls[table]; }
    const PanelKit& getKit() const { return kit; }
    ALamp* getLfoLamp() const { return lfoLamp; }
    Rack1U* getRack1U() const { return rack1U; }
    Rack2U* getRack2U() const { return rack2U; }
    // 0 beside "Ext Left", 1 beside "Ext Right".
    ALamp* getInputLamp(int side) const { return inputLamps[static_cast<std::size_t>(side)]; }

private:
    void build();

    ZormInterface* interface;
    PanelKit kit;
    std::vector<std::vector<AComponent*>> controls;
    Rack1U* rack1U = nullptr;
    Rack2U* rack2U = nullptr;
    ALamp* lfoLamp = nullptr;
    std::array<ALamp*, 2> inputLamps{};
};

}  // namespace ostinar
