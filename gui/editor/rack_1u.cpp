#include "gui/editor/rack_1u.h"

#include <memory>
#include <string>

#include "gui/editor/rack_1u_modules.h"

namespace ostinar {

namespace {

template <typename Panel>
std::unique_ptr<ModulePanel> numbered(ZormInterface* i, std::string name, ModifiableRack* rack, int number) {
    return std::make_unique<Panel>(i, std::move(name), rack, number);
}

template <typename Panel>
std::unique_ptr<ModulePanel> single(ZormInterface* i, std::string name, ModifiableRack* rack,
                                    int /*number*/) {
    return std::make_unique<Panel>(i, std::move(name), rack);
}

std::unique_ptr<ModulePanel> blank(ZormInterface* i, std::string name, ModifiableRack* rack) {
    return std::make_unique<Panel1U>(i, std::move(name), rack);
}

// The menu shows its texts as given, so the sample-and-holds carry one "&".
constexpr RackModule kModules[] = {
    {"Envelope 1", &numbered<Panel1UEnv>, 0},
    {"Envelope 2", &numbered<Panel1UEnv>, 1},
    {"Envelope 3", &numbered<Panel1UEnv>, 2},
    {"Envelope 4", &numbered<Panel1UEnv>, 3},
    {"Envelope 5", &numbered<Panel1UEnv>, 4},
    {"Envelope 6", &numbered<Panel1UEnv>, 5},
    {"Trig", &single<Panel1UTrig>},
    {"Noise", &single<Panel1UNoise>},
    {"Ring Mod", &single<Panel1URingMod>},
    {"Env. Follow. 1", &numbered<Panel1USuiveur>, 0},
    {"Env. Follow. 2", &numbered<Panel1USuiveur>, 1},
    {"Env. Follow. 3", &numbered<Panel1USuiveur>, 2},
    {"Env. Follow. 4", &numbered<Panel1USuiveur>, 3},
    {"S & H 1", &numbered<Panel1USampleAndHold>, 0},
    {"S & H 2", &numbered<Panel1USampleAndHold>, 1},
};

}  // namespace

const RackShape Rack1U::kShape{416, 8, 60, &blank};

std::span<const RackModule> Rack1U::moduleList() { return kModules; }

Rack1U::Rack1U(ZormInterface* i) : ModuleRack(i, kShape, kModules) {}

}  // namespace ostinar
