/*
 * Turns JSON text into a property tree and takes mandatory strings out of it. A file's bytes go
 * through the same text path, so the depth check comes before the recursive parser in both cases.
 * Syntax, depth and file refusals come back as false with a reason, while a missing or wrongly
 * typed value is reported by an exception.
 */
#include "updater/json_values.h"

#include "platform/folders/regular_file.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>

namespace Corvane::UpdateManager {

namespace {

// The deepest nesting of arrays and objects outside strings; stops counting
// once past the cap.
int nestingDepth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash shields exactly one character, so in "a\"[" the second quote does not
            // close the string and the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > kMaxJsonDepth) break;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

bool ReadJsonText(const std::string& text, boost::property_tree::ptree& tree, std::string& error) {
    if (nestingDepth(text) > kMaxJsonDepth) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    std::istringstream in(text);
    try {
        boost::property_tree::read_json(in, tree);
    } catch (const boost::property_tree::json_parser_error& failure) {
        error = failure.what();
        return false;
    }
    return true;
}

bool ReadJsonFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                  boost::property_tree::ptree& tree, std::string& error) {
    const ostinar::FileBytes read = ostinar::readRegularFile(path, maxBytes);
    if (!read.bytes) {
        error = path.string() + " " + ostinar::describeRefusal(read.refusal, maxBytes);
        return false;
    }
    return ReadJsonText(*read.bytes, tree, error);
}

std::string requiredString(const boost::property_tree::ptree& node, const std::string& key) {
    const boost::property_tree::ptree& value = node.get_child(key);
    // Only objects and arrays have children. JSON numbers are held as text too, so 5 is returned
    // as "5".
    if (!value.empty())
        throw boost::property_tree::ptree_bad_data("value of '" + key + "' is not a string", key);
    return value.data();
}

}  // namespace Corvane::UpdateManager
