/*
 * Builds the output file's path from a configured name and a start time, by formatting the local
 * time as text and rearranging that text into a stamp that suits a file name.
 */
#include "log/output_file_name.h"

#include "log/path_helpers.h"

#include <algorithm>
#include <cstdio>

namespace ostinar {

namespace {

constexpr const char* kWeekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string TimeToString(std::time_t seconds) {
    std::tm local{};
    // A time that cannot be converted gives an empty text, and the stamp made from it is empty
    // too.
    if (localtime_r(&seconds, &local) == nullptr) return {};
    char text[100];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d\n", kWeekdayNames[local.tm_wday % 7],
                  kMonthNames[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

std::string OutputFileStamp(std::time_t seconds) {
    // Www_Mmm_dd_hh-mm-ss_yyyy, then the year moved to the front in place of
    // the weekday.
    std::string text = TimeToString(seconds);
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    std::replace(text.begin(), text.end(), ' ', '_');
    std::replace(text.begin(), text.end(), ':', '-');
    std::string::size_type first = text.find('_');
    std::string::size_type last = text.rfind('_');
    if (first == std::string::npos || last == first) return text;
    // For "Fri_Mar__4_09-05-03_2016", first is 3 and last is 19, so "2016" is joined to
    // "_Mar__4_09-05-03".
    return text.substr(last + 1) + text.substr(first, last - first);
}

std::optional<std::string> OutputFilePath(const std::string& name, std::time_t start) {
    // A path built below contains "/", so passing it in again returns it unchanged and no second
    // stamp is added.
    if (name.find_first_of("/\\") != std::string::npos) return name;
    std::string desktop;
    if (!GetKnownFolderPath(FOLDERID_Desktop, desktop)) return std::nullopt;
    return desktop + "/" + name + "_" + OutputFileStamp(start);
}

}  // namespace ostinar
