#include "gui/editor/rack_1u.h"

#include <iterator>

#include "gui/editor/modules/panel1u_modules.h"
#include "plugin/params/value_range.h"

namespace ostinar {

namespace {

// The menu shows its texts as given, so the sample-and-holds carry one "&".
constexpr RackModule kModules[] = {
    {"Envelope 1", &makeRackModule<Panel1UEnv>, 0},
    {"Envelope 2", &makeRackModule<Panel1UEnv>, 1},
    {"Envelope 3", &makeRackModule<Panel1UEnv>, 2},
    {"Envelope 4", &makeRackModule<Panel1UEnv>, 3},
    {"Envelope 5", &makeRackModule<Panel1UEnv>, 4},
    {"Envelope 6", &makeRackModule<Panel1UEnv>, 5},
    {"Trig", &makeRackModule<Panel1UTrig>},
    {"Noise", &makeRackModule<Panel1UNoise>},
    {"Ring Mod", &makeRackModule<Panel1URingMod>},
    {"Env. Follow. 1", &makeRackModule<Panel1USuiveur>, 0},
    {"Env. Follow. 2", &makeRackModule<Panel1USuiveur>, 1},
    {"Env. Follow. 3", &makeRackModule<Panel1USuiveur>, 2},
    {"Env. Follow. 4", &makeRackModule<Panel1USuiveur>, 3},
    {"S & H 1", &makeRackModule<Panel1USampleAndHold>, 0},
    {"S & H 2", &makeRackModule<Panel1USampleAndHold>, 1},
};

// The plug-in holds a slot's value to the modules listed here.
static_assert(std::size(kModules) == kRack1UModuleCount);

}  // namespace

const RackShape Rack1U::kShape{416, 8, 60, &makeBlankPlate<Panel1U>};

std::span<const RackModule> Rack1U::moduleList() { return kModules; }

Rack1U::Rack1U(ZormInterface* i) : ModuleRack(i, kShape, kModules) {}

}  // namespace ostinar
