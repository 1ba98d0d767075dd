#include "updater/version_number.h"

#include <boost/algorithm/string/split.hpp>
#include <boost/lexical_cast.hpp>

#include <vector>

namespace Corvane::UpdateManager {

std::uint64_t ParseVersion(const std::string& text) {
    std::vector<std::string> parts;
    boost::algorithm::split(parts, text, [](char c) { return c == '.'; });
    if (parts.size() < 2) return 0;
    std::uint64_t version = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint16_t part = 0;
        // The cast reads an optional sign, so "-1" is 65535, as it always was.
        if (i < parts.size() && !boost::conversion::try_lexical_convert(parts[i], part)) return 0;
        version = (version << 16) | part;
    }
    return version;
}

}  // namespace Corvane::UpdateManager
