/*
 * Passes the base rack two constants, a shape and a six-entry module table, and lends out the same
 * table through moduleList().
 */
#include "gui/editor/rack_2u.h"

#include <iterator>

#include "gui/editor/module_panel.h"
#include "gui/editor/modules/panel2u_modules.h"
#include "gui/editor/modules/zorm_filter_panel.h"
#include "plugin/params/value_range.h"

namespace ostinar {

namespace {

constexpr RackShape kShape{Rack2U::kFirstSlotParameter, Rack2U::kSlotCount, Rack2U::kSlotPitch,
                           &makeBlankPlate<Panel2U>};

// Entry order is the slot value, so inserting one in the middle shifts those after it; the number
// tells the filters apart.
constexpr RackModule kModules[] = {
    {"Filter 1", &makeRackModule<ZormFilterPanel>, 0}, {"Filter 2", &makeRackModule<ZormFilterPanel>, 1},
    {"Filter 3", &makeRackModule<ZormFilterPanel>, 2}, {"LFO", &makeRackModule<Panel2ULFO>},
    {"Bode shifter", &makeRackModule<Panel2UBode>},    {"Formant", &makeRackModule<Panel2UFormant>},
};

// The plug-in holds a slot's value to the modules listed here.
static_assert(std::size(kModules) == kRack2UModuleCount);

}  // namespace

Rack2U::Rack2U(ZormInterface* i) : ModuleRack(i, kShape, kModules) {}

std::span<const RackModule> Rack2U::moduleList() { return kModules; }

}  // namespace ostinar
