#pragma once
// The 1U rack: eight slots 60 px apart, slot parameters 416..423, offering
// the six auxiliary envelopes, the trigger delay, the noise source, the ring
// modulator, the four envelope followers and the two sample-and-holds.

#include <span>

#include "gui/editor/module_rack.h"

namespace ostinar {

class Rack1U : public ModuleRack {
public:
    static const RackShape kShape;
    // The modules in index order: the slot parameters name them by index.
    static std::span<const RackModule> moduleList();

    explicit Rack1U(ZormInterface* interface);
};

}  // namespace ostinar
