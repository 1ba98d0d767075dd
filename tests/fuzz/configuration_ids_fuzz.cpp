// The id count of the control folder, the input being the whole counter
// file: it reads as a count only when it is digits up to the largest int and
// at most a newline; an id taken from it is never one already taken, never
// below a count the file held, and leaves the count just past it.

#include "controlmap/configuration_ids.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace {

using ostinar::fuzz::check;

// The same rule by the standard number reader: digits only, in range.
bool holdsACount(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty() || text.size() > 32 || text.front() == '-') return false;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = ostinar::fuzz::privateFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int> count = ostinar::parseConfigurationIdCount(text);
    check(count.has_value() == holdsACount(text));
    if (count) check(*count >= 0);

    const std::filesystem::path path = folder / ostinar::kConfigurationIdsFileName;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
    // Ids below 3 and the odd ones are taken.
    auto taken = [](int id) { return id < 3 || id % 2 == 1; };
    const std::optional<int> id = ostinar::takeConfigurationId(folder, taken);
    if (!id) {
        // Only a count at the end of ids gives none; the file then stays.
        check(count == INT_MAX);
        check(contents(path) == text);
        return 0;
    }
    check(!taken(*id));
    if (count) check(*id >= *count);
    check(ostinar::parseConfigurationIdCount(contents(path)) == *id + 1);
    return 0;
}
