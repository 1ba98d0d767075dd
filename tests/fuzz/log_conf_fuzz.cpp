// "log.conf" reader: any bytes are read to the end, and what it keeps is
// well-formed: category names and the output file are single tokens of at
// most 255 characters, thresholds are level indexes, and the two keywords
// never become categories.

#include "tests/fuzz/fuzz_check.h"
#include "log/conf_parser.h"
#include "log/log_level.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using ostinar::fuzz::check;

namespace {

bool isToken(const std::string& text) {
    return !text.empty() && text.size() <= ostinar::kMaxConfLineChars &&
           text.find_first_of(" \t\r\n") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream report;
    ostinar::LogConf conf;
    ostinar::ParseLogConf(in, conf, report);
    for (const auto& [category, threshold] : conf.categories) {
        check(isToken(category));
        check(category != "OutputFile" && category != "DebugAllFlag");
        check(threshold >= ostinar::kLogDebug && threshold <= ostinar::kLogAssert);
    }
    if (conf.outputFile) check(isToken(*conf.outputFile));
    check(in.eof());
    return 0;
}
