/*
 * Splits addresses by hand, without a full URI parser, so that incomplete ones such as "host/path"
 * work too. The scheme length decides where the authority starts, and the user information found
 * there feeds both the password lookup and the logged form. LoggedText builds on both to clean
 * error messages.
 */
#include "updater/url_text.h"

#include <Poco/URI.h>

#include <cctype>

namespace Corvane {

namespace {

constexpr std::string_view kMask = "***";

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Length of the scheme at the start of `url`, 0 when there is none.
std::size_t schemeLength(std::string_view url) {
    if (url.empty() || std::isalpha(static_cast<unsigned char>(url[0])) == 0) return 0;
    std::size_t end = 1;
    while (end < url.size() && isSchemeChar(url[end])) ++end;
    // In "host:8080/path" the colon is followed by a digit, so "host" is not taken for a scheme.
    if (url.substr(end, 2) != ":/") return 0;
    return end;
}

struct UserInfo {
    std::size_t begin = 0;  // first character of the user information
    std::size_t end = 0;    // its "@"
    bool present = false;
};

// The user information of the authority: after "://" (or from the start of
// an address without scheme) up to the last "@" before the path.
UserInfo userInfoOf(std::string_view url) {
    UserInfo info;
    const std::size_t scheme = schemeLength(url);
    std::size_t begin = 0;
    if (scheme > 0) {
        begin = scheme + 1;
        while (begin < url.size() && url[begin] == '/') ++begin;
    }
    const std::size_t authorityEnd = std::min(url.find_first_of("/?#", begin), url.size());
    // Searching back from the end of the authority lets a password contain "@" itself, and an "@"
    // in the path is not considered.
    const std::size_t at = url.substr(0, authorityEnd).rfind('@');
    if (at == std::string_view::npos || at < begin) return info;
    info.begin = begin;
    info.end = at;
    info.present = true;
    return info;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    // The search resumes behind the inserted text, so a replacement that contains the search text
    // cannot loop forever.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::string UrlScheme(std::string_view url) {
    std::string scheme(url.substr(0, schemeLength(url)));
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

std::string WithDefaultScheme(std::string_view url) {
    if (schemeLength(url) > 0) return std::string(url);
    return "http://" + std::string(url);
}

std::string UrlPassword(std::string_view url) {
    const UserInfo info = userInfoOf(url);
    if (!info.present) return {};
    const std::string_view userInfo = url.substr(info.begin, info.end - info.begin);
    // The first colon ends the user name; later ones belong to the password, so "bob:a:b" gives
    // "a:b".
    const std::size_t colon = userInfo.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(userInfo.substr(colon + 1));
}

std::string LoggedUrl(std::string_view url) {
    const UserInfo info = userInfoOf(url);
    if (!info.present) return std::string(url);
    const std::size_t colon = url.substr(info.begin, info.end - info.begin).find(':');
    if (colon == std::string_view::npos) return std::string(url);
    std::string logged(url.substr(0, info.begin + colon));
    logged.append(url.substr(info.end));
    return logged;
}

std::string LoggedText(std::string text, std::string_view url) {
    // Whole addresses go first; masking the password earlier would change them and they would no
    // longer match.
    replaceAll(text, url, LoggedUrl(url));
    const std::string password = UrlPassword(url);
    if (password.empty()) return text;
    replaceAll(text, password, kMask);
    std::string decoded;
    try {
        Poco::URI::decode(password, decoded);
    } catch (...) {
        // A password that cannot be decoded leaves an empty string, which replaceAll ignores.
        decoded.clear();
    }
    replaceAll(text, decoded, kMask);
    return text;
}

}  // namespace Corvane
