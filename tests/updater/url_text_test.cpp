// Address rules: the default scheme, the logged forms that never hold a
// password, the percent-encoded resources path, and the header numbers.

#include "updater/content_range.h"
#include "updater/resources.h"
#include "updater/url_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace Corvane {
namespace {

TEST(UrlTextTest, AddressWithoutSchemeIsPlainHttp) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"example.test/api", "http://example.test/api"},
        {"localhost:8080/x", "http://localhost:8080/x"},
        {"HTTP://Example.test/x", "HTTP://Example.test/x"},
        {"https://example.test/x", "https://example.test/x"},
        {"ftp://example.test/x", "ftp://example.test/x"},
        {"", "http://"},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(WithDefaultScheme(url), expected) << url;
    EXPECT_EQ(UrlScheme("HTTPS://x/"), "https");
    EXPECT_EQ(UrlScheme("host:80/x"), "");
}

TEST(UrlTextTest, LoggedFormKeepsAtMostTheUserName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://user:s3cret@host:8443/file?q=1", "https://user@host:8443/file?q=1"},
        {"user:s3cret@host/file", "user@host/file"},
        {"https://user@host/file", "https://user@host/file"},
        {"https://host/a@b/file", "https://host/a@b/file"},
        {"https://us:er:pa@ss@host/x", "https://us@host/x"},
        {"https://host/file", "https://host/file"},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(LoggedUrl(url), expected) << url;
    EXPECT_EQ(UrlPassword("https://us:er:pa@ss@host/x"), "er:pa@ss");
}

TEST(UrlTextTest, ErrorTextsLoseEveryCopyOfThePassword) {
    const std::string url = "https://user:p%40ss@host/file";
    const std::string text =
        LoggedText("Cannot reach " + url + ": bad part 'user:p%40ss' or p@ss in host", url);
    EXPECT_EQ(text.find("p%40ss"), std::string::npos) << text;
    EXPECT_EQ(text.find("p@ss"), std::string::npos) << text;
    EXPECT_NE(text.find("https://user@host/file"), std::string::npos) << text;
    EXPECT_EQ(LoggedText("unchanged", "https://host/"), "unchanged");
}

TEST(ResourcesPathTest, EachValueIsOnePathSegment) {
    EXPECT_EQ(BuildResourcesPath("OST-100", "soft", "windows", "latest"),
              "/api/resources/soft/OST-100/windows/latest");
    EXPECT_EQ(BuildResourcesPath("a/../b?x=1#f", "so ft", "windows", "latest"),
              "/api/resources/so%20ft/a%2F..%2Fb%3Fx%3D1%23f/windows/latest");
    EXPECT_EQ(BuildResourcesPath("..", ".", "windows", "latest"), "/api/resources/%2E/%2E%2E/windows/latest");
}

TEST(ContentRangeTest, NumbersAreTakenOnlyInTheirGrammar) {
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> decimals = {
        {"0", 0},
        {" 5000 ", 5000},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt}};
    for (const auto& [text, expected] : decimals) EXPECT_EQ(ParseDecimal(text), expected) << text;

    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> totals = {
        {"bytes */5000", 5000},
        {"bytes 0-99/200", 200},
        {"bytes */", std::nullopt},
        {"bytes */abc", std::nullopt},
        {"bytes 0-99/*", std::nullopt},
        {"5000", std::nullopt},
        {"a/b/7", 7}};
    for (const auto& [text, expected] : totals) EXPECT_EQ(ContentRangeTotal(text), expected) << text;

    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> firsts = {
        {"bytes 3000-5999/6000", 3000}, {"bytes 0-0/*", 0},
        {"bytes */6000", std::nullopt}, {"bytes 10-9/20", std::nullopt},
        {"items 0-9/20", std::nullopt}, {"bytes 0-9", std::nullopt}};
    for (const auto& [text, expected] : firsts) EXPECT_EQ(ContentRangeFirst(text), expected) << text;
}

}  // namespace
}  // namespace Corvane
