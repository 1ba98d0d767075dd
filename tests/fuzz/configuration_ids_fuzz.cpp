// The id count of the control folder, the input being the whole counter
// file: it reads as a count only when it is digits up to the largest int and
// at most a newline; an id taken from it is never one already taken, never
// below a count the file held unless that count is at the end of the ids (the
// search then starts again from 0), and leaves the count just past it; a
// second id taken with it is the next free one after it (from 0 again at
// the end of the ids).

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
#include <vector>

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

    // Each input starts from a folder this process holds no ids in: a reservation of an earlier
    // input (the fuzzer runs an input again for its leak check) would take the id this one expects.
    ostinar::releaseConfigurationIds(folder);
    const std::filesystem::path path = folder / ostinar::kConfigurationIdsFileName;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
    // Ids below 3 and the odd ones are taken.
    auto taken = [](int id) { return id < 3 || id % 2 == 1; };
    const ostinar::ControlFolderLock lock(folder);
    check(lock.held());
    const std::vector<int> ids = ostinar::takeConfigurationIds(lock, folder, 2, taken);
    // Every even id from 4 is free, so two are always found.
    check(ids.size() == 2);
    const int id = ids.front();
    check(!taken(id) && !taken(ids.back()));
    if (count && *count < INT_MAX) check(id >= *count);
    if (count == INT_MAX) check(id == 4);
    check(ids.back() == (static_cast<long long>(id) + 2 < INT_MAX ? id + 2 : 4));
    check(ostinar::parseConfigurationIdCount(contents(path)) == ids.back() + 1);
    return 0;
}
