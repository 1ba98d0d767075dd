#include "gui/editor/rack_2u.h"

#include <memory>
#include <string>

#include "gui/editor/module_panel.h"
#include "gui/editor/modules/panel2u_modules.h"
#include "gui/editor/modules/zorm_filter_panel.h"

namespace ostinar {

namespace {

std::unique_ptr<ModulePanel> makeBlank(ZormInterface* i, std::string name, ModifiableRack* rack) {
    return std::make_unique<Panel2U>(i, std::move(name), rack);
}

std::unique_ptr<ModulePanel> makeFilter(ZormInterface* i, std::string name, ModifiableRack* rack,
                                        int number) {
    return std::make_unique<ZormFilterPanel>(i, number, std::move(name), rack);
}

template <typename Panel>
std::unique_ptr<ModulePanel> makeModule(ZormInterface* i, std::string name, ModifiableRack* rack,
                                        int /*number*/) {
    return std::make_unique<Panel>(i, std::move(name), rack);
}

constexpr RackShape kShape{Rack2U::kFirstSlotParameter, Rack2U::kSlotCount, Rack2U::kSlotPitch, &makeBlank};

const RackModule kModules[] = {
    {"Filter 1", &makeFilter, 0},
    {"Filter 2", &makeFilter, 1},
    {"Filter 3", &makeFilter, 2},
    {"LFO", &makeModule<Panel2ULFO>},
    {"Bode shifter", &makeModule<Panel2UBode>},
    {"Formant", &makeModule<Panel2UFormant>},
};

}  // namespace

Rack2U::Rack2U(ZormInterface* i) : ModuleRack(i, kShape, kModules) {}

std::span<const RackModule> Rack2U::moduleList() { return kModules; }

}  // namespace ostinar
