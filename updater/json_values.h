#pragma once

// Reading the values of JSON documents the updater is given (server
// replies, scanner definitions) the same strict way everywhere.

#include <boost/property_tree/ptree.hpp>

#include <string>

namespace Corvane::UpdateManager {

// A value the reader cannot do without: present, and text rather than an
// object or an array; otherwise a property-tree error naming the key.
std::string requiredString(const boost::property_tree::ptree& node, const std::string& key);

}  // namespace Corvane::UpdateManager
