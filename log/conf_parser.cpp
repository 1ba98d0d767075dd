/*
 * Turns configuration text into a category table and an optional output file name, echoing what it
 * does on a report stream. Lines are read one at a time with a length limit, split at blanks and
 * applied in order. The parse state carries the debug switch from one line to the next, so the
 * order of lines in the input matters.
 */
#include "log/conf_parser.h"

#include "log/log_level.h"

#include <cstdlib>
#include <iomanip>
#include <vector>

namespace ostinar {

namespace {

constexpr std::string_view kOutputFileKey = "OutputFile";
constexpr std::string_view kDebugAllKey = "DebugAllFlag";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The views point into `line`, so they are valid only as long as its text is. Runs of blanks count
// as one separator, and a blank line gives no tokens.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> found;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) found.push_back(line.substr(start, i - start));
    }
    return found;
}

// Leading digits with an optional sign, base 10; 0 when the text does not
// start with a number. Out-of-range values saturate, keeping their sign.
long long leadingInteger(std::string_view text) {
    // The copy supplies the terminating null that strtoll needs and a string_view does not
    // promise.
    return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

// Reads up to the next line feed, dropping carriage returns. Keeps at most
// kMaxConfLineChars + 1 characters so a huge line costs no memory; `tooLong`
// tells that more were there. False at the end of the input.
bool readLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    bool any = false;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        any = true;
        if (c == '\n') return true;
        if (c == '\r') continue;
        // Character 256 sets the flag and is dropped, but reading goes on to the line feed, so the
        // next call starts on a new line.
        if (line.size() < kMaxConfLineChars)
            line.push_back(char(c));
        else
            tooLong = true;
    }
    // True for a last line that has no line feed, so its text is not lost.
    return any;
}

struct ParseState {
    LogConf& conf;
    std::ostream& report;
    long long debugAll = 0;
};

void applyLine(ParseState& state, std::string_view line) {
    std::vector<std::string_view> parts = tokens(line);
    // The test looks at the raw line, so an indented "// x" is no comment: it has two tokens and
    // becomes a category named "//".
    if (parts.empty() || line.substr(0, 2) == "//") return;
    if (parts.size() != 2) {
        state.report << "## WARNING : this line is ignored as not well-formed " << line << '\n';
        return;
    }
    std::string_view key = parts[0];
    std::string_view value = parts[1];
    if (key == kOutputFileKey) {
        state.report << "## OutputFile : " << value << '\n';
        state.conf.outputFile = std::string(value);
    } else if (key == kDebugAllKey) {
        state.report << "## DebugAllFlag : " << value << '\n';
        // A later line replaces the value: 1 switches the override on, while 0, a negative number
        // or plain text switches it off for the categories that follow.
        state.debugAll = leadingInteger(value);
    } else {
        state.report << "## Category : " << std::left << std::setw(12) << key << " level : " << value << '\n';
        // While the override is on, the level name is not looked up, so an unknown one goes
        // unreported.
        std::int32_t threshold =
            state.debugAll > 0 ? std::int32_t(kLogDebug) : LogLevelFromName(value, state.report);
        // emplace leaves an existing entry alone: "net debug" followed by "net error" keeps
        // threshold 0.
        state.conf.categories.emplace(std::string(key), threshold);
    }
}

}  // namespace

std::int32_t LogLevelFromName(std::string_view name, std::ostream& report) {
    // The position in the table is the level itself, so "warning" gives 3. The match is exact, and
    // "Warning" falls through to the report.
    for (std::size_t i = 0; i < kLogLevelNames.size(); ++i)
        if (kLogLevelNames[i] == name) return std::int32_t(i);
    report << "Log level " << name << " not existing." << '\n';
    return kLogError;
}

void ParseLogConf(std::istream& in, LogConf& conf, std::ostream& report) {
    ParseState state{conf, report};
    std::string line;
    bool tooLong = false;
    while (readLine(in, line, tooLong)) {
        if (tooLong) {
            report << "## WARNING : this line is ignored as longer than " << kMaxConfLineChars
                   << " characters " << line << '\n';
            continue;
        }
        applyLine(state, line);
    }
}

}  // namespace ostinar
