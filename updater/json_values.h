#pragma once

// Reading the JSON documents the updater is given (server replies, scanner
// definitions, confirm files) and their values the same strict way
// everywhere.

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace Corvane::UpdateManager {

// The reader descends once per level of arrays and objects: a document
// nested deeper than any the updater is given would only run it out of
// stack (a reply of 200 KB can nest 100,000 levels).
inline constexpr int kMaxJsonDepth = 64;

// Reads text as one JSON document into tree; false, with the reason in
// error, for a syntax error or a document nested deeper than kMaxJsonDepth.
bool ReadJsonText(const std::string& text, boost::property_tree::ptree& tree, std::string& error);

// The same for a local file, read only when it is a regular file of at most
// maxBytes.
bool ReadJsonFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                  boost::property_tree::ptree& tree, std::string& error);

// A value the reader cannot do without: present, and text rather than an
// object or an array; otherwise a property-tree error naming the key.
std::string requiredString(const boost::property_tree::ptree& node, const std::string& key);

}  // namespace Corvane::UpdateManager
