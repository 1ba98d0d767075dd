#include "plugin/substitutes/no_control_map.h"

namespace ostinar {

std::unique_ptr<ControlMapAccess> createControlMapAccess(const std::filesystem::path& /*controlFolder*/) {
    return std::make_unique<NoControlMap>();
}

}  // namespace ostinar
