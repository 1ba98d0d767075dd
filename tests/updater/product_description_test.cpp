// Product descriptions: version numbers, the supported-system window, and
// what the factory makes of a server's resource object, release notes
// written under "temp" in the working directory included.

#include "platform/system/os_version.h"
#include "updater/product_description.h"
#include "updater/version_number.h"
#include "updater_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/property_tree/json_parser.hpp>

#include <sstream>

namespace Corvane::UpdateManager {
namespace {

using boost::property_tree::ptree;
using ostinar::OsVersion;
using ostinar::test::readBytes;
using ::testing::HasSubstr;

// Checks the chain from text to product description: version strings packed into comparable
// numbers, system versions held against a minimum and maximum, and a JSON resource turned into a
// ProductDescription. The factory tests build one complete resource, change single keys of it and
// pass it to Create, then look at the fields, the log and the files written. Two pieces of
// process-wide state are changed on the way, the reported system version and the working
// directory, and small scoped objects put both back.
ptree jsonTree(const std::string& text) {
    std::istringstream in(text);
    ptree tree;
    boost::property_tree::read_json(in, tree);
    return tree;
}

// A version is one 64-bit number of four 16-bit fields, the first part highest, so comparing two
// numbers compares the parts in order. "1.2" becomes 0x0001000200000000, its missing parts being
// zero.
constexpr std::uint64_t kPart1 = std::uint64_t(1) << 48, kPart2 = std::uint64_t(1) << 32, kPart3 = 1 << 16;

TEST(ParseVersionTest, ReadsTwoToFourSixteenBitParts) {
    // Zero doubles as the answer for text that can't be read, including a single part such as "7".
    // Whatever follows the fourth part is ignored, so "1.2.3.4.x" passes while "1.2.3.x" fails.
    // Signs are accepted: in "+1.-1" the -1 wraps to 65535 in its 16-bit field, whereas 65536 and
    // 70000 don't fit and give 0.
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"1.2", kPart1 + 2 * kPart2},
        {"1.2.3.4", kPart1 + 2 * kPart2 + 3 * kPart3 + 4},
        {"1.2.3.4.5", kPart1 + 2 * kPart2 + 3 * kPart3 + 4},
        {"1.2.3.4.x", kPart1 + 2 * kPart2 + 3 * kPart3 + 4},
        {"1.2.3.x", 0},
        {"+1.-1", kPart1 + 65535 * kPart2},
        {"65535.0", 65535 * kPart1},
        {"1.70000", 0},
        {"1.65536", 0},
        {"-1", 0},
        {"7", 0},
        {"", 0},
        {"not_installed", 0},
        {"1.2a", 0},
        {"1..2", 0},
        {"1.2.", 0},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(ParseVersion(text), number) << text;
    // The second parts compare as the numbers 10 and 9; compared as text, "1.10" would come before
    // "1.9".
    EXPECT_GT(ParseVersion("1.10"), ParseVersion("1.9"));
    EXPECT_EQ(ParseVersion("1.2.0"), ParseVersion("1.2"));
}

// The override lives outside this object, so the destructor must clear it or later tests would see
// a made-up system. It clears to none rather than to an earlier override, so two of these can't be
// nested.
class OsVersionOverride {
public:
    explicit OsVersionOverride(OsVersion version) { ostinar::setOsVersionForTesting(version); }
    ~OsVersionOverride() { ostinar::setOsVersionForTesting(std::nullopt); }
};

TEST(ProductDescriptionTest, SupportedSystemsLieInsideTheWindowBothEndsIncluded) {
    struct Case {
        std::string min, max;
        OsVersion running;
        bool supported;
    };
    // An empty bound is open. A bound is compared only as far as it is written: a maximum of "6.3"
    // admits 6.3.9 and "6" admits 6.65535, but "6.1.0" refuses 6.1.1. Text after a number is
    // dropped, so "6.1beta" reads as 6.1, while a part with no number at its start, as in "6.a",
    // "6..1" or "x", makes the system unsupported. 4294967296 is 2^32 and is refused rather than
    // cut.
    const std::vector<Case> cases = {
        {"", "", {6, 1, 0}, true},         {"6.1", "6.3", {6, 2, 0}, true},
        {"6.1", "6.3", {6, 1, 0}, true},   {"6.1", "6.3", {6, 3, 9}, true},
        {"6.1", "6.3", {10, 0, 0}, false}, {"6.1", "6.3", {6, 0, 2}, false},
        {"10.0", "", {6, 3, 0}, false},    {"10.0", "", {10, 0, 0}, true},
        {"6.1.1", "", {6, 1, 0}, false},   {"", "6.1", {6, 1, 1}, true},
        {"", "6.1.0", {6, 1, 1}, false},   {"", "6.1.0", {6, 1, 0}, true},
        {"", "6.1.1", {6, 1, 1}, true},    {"", "6", {6, 65535, 0}, true},
        {" +6.1", "", {6, 1, 0}, true},    {"6.1beta", "", {6, 1, 0}, true},
        {"6.a", "", {9, 0, 0}, false},     {"6..1", "", {9, 0, 0}, false},
        {"", "x", {1, 0, 0}, false},       {"4294967296.0", "", {9, 0, 0}, false},
        {"65542.0", "", {6, 0, 0}, true},  // cut to its low 16 bits: 6
    };
    for (const Case& c : cases) {
        // It needs a name: an unnamed temporary would be destroyed at the end of this statement,
        // before IsOSSupported asks for the version.
        const OsVersionOverride running(c.running);
        ProductDescription description;
        description.platformMinVersion = c.min;
        description.platformMaxVersion = c.max;
        EXPECT_EQ(description.IsOSSupported(), c.supported)
            << "[" << c.min << ", " << c.max << "] on " << c.running.major << "." << c.running.minor << "."
            << c.running.servicePack;
    }
}

TEST(OsVersionTest, KernelReleaseReadsItsLeadingNumbers) {
    // At most three numbers are taken, and reading stops at the first part that isn't one, leaving
    // the rest zero: "6.x" gives 6.0.0. Without a usable first number there is no version at all;
    // 70000 fails because it doesn't fit 16 bits.
    const std::vector<std::pair<std::string, std::optional<OsVersion>>> cases = {
        {"6.1.0-13-amd64", OsVersion{6, 1, 0}},
        {"5.15.90.1-microsoft-standard-WSL2", OsVersion{5, 15, 90}},
        {"6.8", OsVersion{6, 8, 0}},
        {"4", OsVersion{4, 0, 0}},
        {"6.x", OsVersion{6, 0, 0}},
        {"", std::nullopt},
        {"v6.1", std::nullopt},
        {"70000.1", std::nullopt},
    };
    for (const auto& [release, version] : cases)
        EXPECT_EQ(ostinar::parseKernelRelease(release.c_str()), version) << release;
    EXPECT_EQ(ostinar::parseKernelRelease(nullptr), std::nullopt);
    // With no override in place this asks the real system, and a result above the default value
    // shows that a version was found.
    EXPECT_GT(ostinar::runningOsVersion(), OsVersion{});
}

// Release notes are written to a path relative to the working directory, so each test runs inside
// its own temporary folder.
class ProductDescriptionFactoryTest : public ostinar::test::UpdaterTest {
protected:
    // The old directory is read in the initialiser list, before the body changes it; temp_ belongs
    // to the base class and is ready by then.
    ProductDescriptionFactoryTest() : oldCwd_(std::filesystem::current_path()) {
        std::filesystem::current_path(temp_);
    }
    // This runs before the base class's destructor, so the process has left the temporary folder
    // by the time the base is torn down.
    ~ProductDescriptionFactoryTest() override { std::filesystem::current_path(oldCwd_); }

    // A whole resource for "OST" with `changes` merged over it; a key given
    // as null is removed.
    static ptree resource(const std::string& changes = "{}") {
        ptree tree =
            jsonTree(R"({"product_sku": "OST", "name": "Ostinar", "permalink": "http://h/Installer.exe",
            "version": "1.2.3", "links": {"product_page": {"href": "http://h/ostinar"}},
            "resources_site_link": "http://h/site", "platform_min_version": "6.1",
            "platform_max_version": "10.0", "platform_display_version": "7 to 10", "size": 5000,
            "checksum": "0123456789abcdef0123456789abcdef"})");
        for (const auto& [key, value] : jsonTree(changes)) {
            // The property tree's JSON reader keeps null as the plain text "null", so a key given
            // the string "null" would be removed as well. Other values replace the whole child: a
            // new "links" object isn't merged with the old one.
            if (value.data() == "null")
                tree.erase(key);
            else
                tree.put_child(key, value);
        }
        return tree;
    }

    // The sku asked for is separate from the resource's own "product_sku", which lets a test make
    // the two differ.
    bool create(const ptree& from, ProductDescription& out, const std::string& sku = "OST") {
        return ProductDescriptionFactory().Create(sku, "soft", "1.0", from, out);
    }

    std::filesystem::path oldCwd_;
};

TEST_F(ProductDescriptionFactoryTest, ReadsEveryKeyOfTheResource) {
    ProductDescription out;
    ASSERT_TRUE(create(resource(), out));
    EXPECT_EQ(out.localVersion, "1.0");
    EXPECT_EQ(out.name, "Ostinar");
    EXPECT_EQ(out.sku, "OST");
    EXPECT_EQ(out.type, "soft");
    EXPECT_EQ(out.version, "1.2.3");
    EXPECT_EQ(out.permalink, "http://h/Installer.exe");
    // The resource holds both links; the product page link is preferred to "resources_site_link".
    EXPECT_EQ(out.productPage, "http://h/ostinar");
    EXPECT_EQ(out.releaseNotesUrl, "");
    EXPECT_EQ(out.platformMinVersion, "6.1");
    EXPECT_EQ(out.platformMaxVersion, "10.0");
    EXPECT_EQ(out.platformDisplayVersion, "7 to 10");
    EXPECT_EQ(out.size, 5000);
    EXPECT_EQ(out.checksum, "0123456789abcdef0123456789abcdef");
}

TEST_F(ProductDescriptionFactoryTest, AnotherProductsResourceLeavesTheDescriptionAsItWas) {
    ProductDescription out;
    out.name = "kept";
    // The mismatch must be found before any field is written, since the caller keeps using the
    // description it passed in.
    EXPECT_FALSE(create(resource(), out, "OTHER"));
    EXPECT_EQ(out.name, "kept");
    EXPECT_EQ(out.sku, "");
}

TEST_F(ProductDescriptionFactoryTest, OptionalAndRequiredKeys) {
    struct Case {
        std::string name, changes;
        bool created;
        std::string productPage;
        std::int64_t size;
    };
    // An absent or empty product page link falls back to the site link, and with neither the
    // resource is refused. A size that is missing, not a number or beyond 64 bits becomes 0
    // without refusing anything. Name, permalink, version and sku are required, and an object in
    // place of the version's text counts as a failure.
    const std::vector<Case> cases = {
        {"no links", R"({"links": null})", true, "http://h/site", 5000},
        {"empty link", R"({"links": {"product_page": {"href": ""}}})", true, "http://h/site", 5000},
        {"neither link", R"({"links": null, "resources_site_link": null})", false, "", 5000},
        {"size as text", R"({"size": "4096"})", true, "http://h/ostinar", 4096},
        {"size not a number", R"({"size": "big"})", true, "http://h/ostinar", 0},
        {"size beyond 64 bits", R"({"size": 99999999999999999999})", true, "http://h/ostinar", 0},
        {"size missing", R"({"size": null})", true, "http://h/ostinar", 0},
        {"no name", R"({"name": null})", false, "", 0},
        {"no permalink", R"({"permalink": null})", false, "", 0},
        {"no version", R"({"version": null})", false, "", 0},
        {"no sku", R"({"product_sku": null})", false, "", 0},
        {"version an object", R"({"version": {"major": 1}})", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProductDescription out;
        EXPECT_EQ(create(resource(c.changes), out), c.created);
        // Page and size are compared only for created descriptions, so their values in the refused
        // rows play no part.
        if (!c.created) continue;
        EXPECT_EQ(out.productPage, c.productPage);
        EXPECT_EQ(out.size, c.size);
    }
    // The reason goes to standard output, which the log engine writes into
    // its file.
    const std::string printed = finishLog();
    // One log covers the whole loop, and each missing key must be named in it just before a
    // closing parenthesis.
    for (const std::string key : {"resources_site_link", "name", "permalink", "version", "product_sku"})
        EXPECT_THAT(printed, HasSubstr(key + ")")) << key;
    EXPECT_THAT(printed, HasSubstr("value of 'version' is not a string"));
}

TEST_F(ProductDescriptionFactoryTest, ReleaseNotesAreRewrittenUnderTempWhateverTheSku) {
    // Slashes, backslashes and spaces are dropped from the sku and dots are kept. With no
    // separator left, the name can't lead out of "temp": "../../escape" becomes "....escape", and
    // ".." plus ".html" gives "...html".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"OST", "temp/OST.html"},    {"../../escape", "temp/....escape.html"},
        {"..", "temp/...html"},      {"/etc/passwd", "temp/etcpasswd.html"},
        {"a b\\c", "temp/abc.html"},
    };
    for (const auto& [sku, file] : cases) {
        SCOPED_TRACE(sku);
        // The second round finds the first round's file in place, so the notes must replace its
        // text and not be added to it.
        for (const std::string notes : {"<p>first</p>", "<p>second</p>"}) {
            ProductDescription out;
            ptree from = resource(R"({"release_notes_html": ")" + notes + R"("})");
            // The sku is set on the tree and not spliced into the JSON text, where the backslash
            // in one of them would need escaping. It must equal the sku passed to create, or the
            // resource would be refused.
            from.put("product_sku", sku);
            ASSERT_TRUE(create(from, out, sku));
            EXPECT_EQ(out.releaseNotesUrl, "file://" + file);
            EXPECT_EQ(readBytes(temp_ / file), notes);
        }
    }
    // Ten writes for five skus must leave five entries, so no two skus share a file and nothing
    // else stays behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp_ / "temp"),
                            std::filesystem::directory_iterator()),
              std::ptrdiff_t(cases.size()));
    EXPECT_THAT(finishLog(), HasSubstr("Resources Folder not yet defined"));
}

TEST_F(ProductDescriptionFactoryTest, ReleaseNotesReplaceALinkAtTheirNameAndLeaveItsTargetAlone) {
    ostinar::test::writeBytes(temp_ / "outside" / "passwd", "root:x:0:0\n");
    // The link needs its folder to exist, so "temp" is made here before the factory would need it.
    std::filesystem::create_directories(temp_ / "temp");
    std::filesystem::create_symlink(temp_ / "outside" / "passwd", temp_ / "temp" / "OST.html");
    ProductDescription out;
    ASSERT_TRUE(create(resource(R"({"release_notes_html": "<p>notes</p>"})"), out));
    EXPECT_EQ(out.releaseNotesUrl, "file://temp/OST.html");
    EXPECT_EQ(readBytes(temp_ / "outside" / "passwd"), "root:x:0:0\n");
    EXPECT_FALSE(std::filesystem::is_symlink(temp_ / "temp" / "OST.html"));
    EXPECT_EQ(readBytes(temp_ / "temp" / "OST.html"), "<p>notes</p>");
}

TEST_F(ProductDescriptionFactoryTest, NotesThatCannotBeWrittenLeaveNoUrlAndTheRestOfTheDescription) {
    // A regular file named "temp" keeps the folder from being made, so the notes can't be written.
    // Create still succeeds, with only the notes' URL left empty.
    ostinar::test::writeBytes(temp_ / "temp", "a file where the folder should be");
    ProductDescription out;
    ASSERT_TRUE(create(resource(R"({"release_notes_html": "<p>notes</p>"})"), out));
    EXPECT_EQ(out.releaseNotesUrl, "");
    EXPECT_EQ(out.checksum, "0123456789abcdef0123456789abcdef");
}

}  // namespace
}  // namespace Corvane::UpdateManager
