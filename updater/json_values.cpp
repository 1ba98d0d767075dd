#include "updater/json_values.h"

namespace Corvane::UpdateManager {

std::string requiredString(const boost::property_tree::ptree& node, const std::string& key) {
    const boost::property_tree::ptree& value = node.get_child(key);
    if (!value.empty())
        throw boost::property_tree::ptree_bad_data("value of '" + key + "' is not a string", key);
    return value.data();
}

}  // namespace Corvane::UpdateManager
