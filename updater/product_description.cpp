/*
 * Fills a product description from a resource tree and decides whether the running system fits its
 * version window. Create checks the SKU, reads the required keys and only then writes the release
 * notes, so a resource refused for a missing key leaves no notes file. The window ends stay as
 * text until IsOSSupported turns each into a comparable version, filling missing parts low for the
 * minimum and high for the maximum.
 */
#include "updater/product_description.h"

#include "log/clog.h"
#include "platform/system/os_version.h"
#include "updater/json_values.h"
#include "updater/replace_file.h"
#include "updater/resources_folder.h"

#include <boost/algorithm/string/split.hpp>

#include <cctype>
#include <filesystem>
#include <optional>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

using boost::property_tree::ptree;
using ostinar::CLog;
using ostinar::CSingleton;
using ostinar::OsVersion;

// A missing key and an empty text both come back as "", so callers test only for emptiness. Dots
// in the key step into nested objects.
std::string optionalString(const ptree& resource, const std::string& key) {
    return resource.get_optional<std::string>(key).value_or("");
}

// One part of a platform version, read as an unsigned 32-bit decimal number
// (leading blanks and a sign allowed, anything after the digits ignored) and
// kept to its low 16 bits; nothing when it holds no number or overflows.
std::optional<std::uint16_t> windowPart(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + std::uint64_t(text[i] - '0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is:
        // 4294967295 passes, 4294967296 is refused.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    // Negation wraps as in 32-bit unsigned arithmetic: "-1" becomes 0xFFFFFFFF and then 65535. The
    // mask brings "-0" back from 0x100000000 to 0.
    if (negative) value = (0x100000000u - value) & 0xFFFFFFFFu;
    return std::uint16_t(value & 0xFFFF);
}

// A platform version as (major, minor, service pack); a missing part takes
// `missing`, and `servicePackStep` is added to the third part.
std::optional<OsVersion> windowEnd(const std::string& text, std::uint16_t missing,
                                   std::uint16_t servicePackStep) {
    std::vector<std::string> parts;
    boost::algorithm::split(parts, text, [](char c) { return c == '.'; });
    std::uint16_t values[3] = {missing, missing, missing};
    // Parts past the third are ignored, and an empty part, as in "6..1", makes the whole version
    // unreadable. "6.1" gives (6, 1, 0) when missing is 0 and (6, 1, 65535) when it is 0xFFFF,
    // since the step is added only to a part that is present. With a step of 1, "6.1.1" gives (6,
    // 1, 2).
    for (std::size_t i = 0; i < 3 && i < parts.size(); ++i) {
        const std::optional<std::uint16_t> part = windowPart(parts[i]);
        if (!part) return std::nullopt;
        values[i] = i == 2 ? std::uint16_t(*part + servicePackStep) : *part;
    }
    return OsVersion{values[0], values[1], values[2]};
}

// Writes the notes and answers their URL; empty when they cannot be written,
// which leaves the rest of the description as it is.
std::string writeReleaseNotes(const std::string& sku, const std::string& html) {
    const std::filesystem::path folder = CSingleton<Resources>::GetInstance()->GetFolder() + "temp";
    std::error_code error;
    // The result is not checked here: a folder that could not be made shows up as a failed
    // ReplaceFile below.
    if (!std::filesystem::exists(folder, error)) std::filesystem::create_directory(folder, error);
    const std::filesystem::path file = folder / ReleaseNotesFileName(sku);
    if (!ReplaceFile(file, html)) {
        CSingleton<CLog>::GetInstance()->Error("description", "Could not write release notes ",
                                               file.string());
        return "";
    }
    return "file://" + file.string();
}

}  // namespace

std::string ReleaseNotesFileName(const std::string& sku) {
    std::string name;
    // Other characters are dropped, not replaced: "a/b" gives "ab.html", and an empty SKU gives
    // ".html".
    for (const char c : sku)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') name += c;
    return name + ".html";
}

bool ProductDescription::IsOSSupported() const {
    const OsVersion running = ostinar::runningOsVersion();
    bool ok = true;
    if (!platformMinVersion.empty()) {
        const std::optional<OsVersion> min = windowEnd(platformMinVersion, 0, 0);
        if (!min) return false;
        ok = running >= *min;
    }
    if (!platformMaxVersion.empty()) {
        // The first version past the window: 6.1 admits every 6.1 system,
        // 6.1.1 admits 6.1 up to service pack 1.
        const std::optional<OsVersion> pastMax = windowEnd(platformMaxVersion, 0xFFFF, 1);
        // An unreadable maximum refuses even a system that passed the minimum.
        if (!pastMax) return false;
        if (ok) ok = running < *pastMax;
    }
    return ok;
}

bool ProductDescriptionFactory::Create(const std::string& sku, const std::string& type,
                                       const std::string& localVersion, const ptree& resource,
                                       ProductDescription& out) const {
    try {
        // Has to stay ahead of the first assignment to out. A resource without product_sku throws
        // instead and is logged by the handler below.
        if (requiredString(resource, "product_sku") != sku) return false;
        out.sku = sku;
        out.type = type;
        out.localVersion = localVersion;
        out.name = requiredString(resource, "name");
        out.permalink = requiredString(resource, "permalink");
        out.version = requiredString(resource, "version");
        out.productPage = optionalString(resource, "links.product_page.href");
        // The site link is required only when the product page link is absent or empty.
        if (out.productPage.empty()) out.productPage = requiredString(resource, "resources_site_link");
        const std::string notes = optionalString(resource, "release_notes_html");
        if (!notes.empty()) out.releaseNotesUrl = writeReleaseNotes(sku, notes);
        out.platformMinVersion = optionalString(resource, "platform_min_version");
        out.platformMaxVersion = optionalString(resource, "platform_max_version");
        out.platformDisplayVersion = optionalString(resource, "platform_display_version");
        // A size that is absent or not a whole number reads as 0.
        out.size = resource.get_optional<std::int64_t>("size").value_or(0);
        out.checksum = optionalString(resource, "checksum");
    } catch (const boost::property_tree::ptree_error& error) {
        CSingleton<CLog>::GetInstance()->Error("description", "Invalid resource for ", sku, ": ",
                                               error.what());
        return false;
    }
    return true;
}

}  // namespace Corvane::UpdateManager
