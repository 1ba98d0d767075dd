/*
 * Reads a JSON file of scan rules into one set of version finders per SKU and runs a set when that
 * product's installed version is asked for. The constructor does all the loading; afterwards
 * finders_ is only read. Errors are contained by level: an unusable rule is skipped alone, an
 * entry without its required members is dropped alone, and an unreadable file leaves no rules at
 * all.
 */
#include "updater/scanner_definitions.h"

#include "log/clog.h"
#include "updater/json_values.h"
#include "updater/version_sources.h"

#include <boost/property_tree/json_parser.hpp>

#include <memory>
#include <system_error>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

using boost::property_tree::ptree;
using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "update_manager";
// A table of rules for a few products.
constexpr std::uint64_t kMaxDefinitionFileBytes = 1024 * 1024;

// The strings of a "regkey" rule: an array of two or three strings.
std::optional<std::vector<std::string>> regkeyStrings(const ptree& argument) {
    if (argument.size() < 2 || argument.size() > 3) return std::nullopt;
    std::vector<std::string> strings;
    for (const auto& [key, item] : argument) {
        // Array items have empty keys and texts have no children, so an object such as {"a": "x",
        // "b": "y"} or a nested list makes the whole rule unreadable.
        if (!key.empty() || !item.empty()) return std::nullopt;
        strings.push_back(item.data());
    }
    return strings;
}

// A member that must hold a list: an array or an object. A text there is of
// the wrong type; the empty text is how an empty array reads.
const ptree& requiredList(const ptree& node, const std::string& key) {
    const ptree& list = node.get_child(key);
    // The text "x" has data but no children and is refused; [] has neither and passes as a list
    // without rules.
    if (list.empty() && !list.data().empty())
        throw boost::property_tree::ptree_bad_data("value of '" + key + "' is not a list", key);
    return list;
}

}  // namespace

// The call that initialises loaded_ also fills finders_, so finders_ has to stay declared before
// loaded_ in the class. Members are built in declaration order, and the reverse would write to a
// map not yet constructed.
ScannerDefinitions::ScannerDefinitions(const std::filesystem::path& path)
    : loaded_(LoadScannerDefinition(path)) {}

bool ScannerDefinitions::LoadScannerDefinition(const std::filesystem::path& path) {
    auto log = CSingleton<CLog>::GetInstance();
    if (!path.empty()) {
        std::error_code error;
        const bool found = std::filesystem::exists(path, error);
        if (error) return false;
        if (!found) {
            log->Warning(kCategory, "Could not find scanner definition file: ", path.string());
            return false;
        }
    }
    ptree document;
    if (std::string error; !ReadJsonFile(path, kMaxDefinitionFileBytes, document, error)) {
        log->Error(kCategory, " Caught exception while parsing json file ", path.string(), ": ", error);
        return false;
    }
    const ptree* scanner = nullptr;
    try {
        scanner = &document.get_child("scanner");
    } catch (const boost::property_tree::ptree_error& error) {
        log->Error(kCategory, "'scanner' node not found in scanner definition file: ", error.what());
        // The file was valid JSON, so it counts as loaded even though it gives no rules.
        return true;
    }
    for (const auto& [member, entry] : *scanner) {
        // Declared outside the try so that the warning can name the product; it is still empty
        // when reading the name is what failed.
        std::string name;
        try {
            name = requiredString(entry, "name");
            const std::string sku = requiredString(entry, "sku");
            CreateVersionFinder(sku, requiredList(entry, "rules"));
        } catch (const boost::property_tree::ptree_error& error) {
            log->Warning(kCategory, "Bad scanner definition for product '", name, "': ", error.what());
        }
    }
    return true;
}

void ScannerDefinitions::CreateVersionFinder(const std::string& sku, const ptree& rules) {
    auto log = CSingleton<CLog>::GetInstance();
    for (const auto& [member, rule] : rules) {
        // A rule is an object of one member, its kind; later members are ignored.
        const std::string kind = rule.empty() ? std::string() : rule.front().first;
        std::unique_ptr<VersionFinder> finder;
        if (kind == "file") {
            finder = std::make_unique<FileVersionFinder>(ExpandPathPlaceholders(rule.front().second.data()));
        } else if (kind == "regkey") {
            // A regkey rule without two or three strings leaves finder empty, so the unknown-rule
            // warning follows this one and the rule is skipped.
            if (const auto strings = regkeyStrings(rule.front().second))
                finder = std::make_unique<RegKeyVersionFinder>((*strings)[0], (*strings)[1],
                                                               strings->size() == 3 ? (*strings)[2] : "");
            else
                log->Warning(kCategory, "Missing a string in RegkeyVersionFinder definition in json '", kind,
                             "'");
        }
        if (!finder) {
            log->Warning(kCategory, "Could not add Unknown Rule '", kind, "'");
            continue;
        }
        // The first usable rule creates the set, so a SKU with none has no entry in the map.
        // Entries that repeat a SKU add to the same set.
        finders_[sku].Add(std::move(finder));
    }
    if (const auto set = finders_.find(sku); set != finders_.end())
        log->Info(kCategory, set->second.Size(), " scan rules to find ", sku);
}

std::pair<ProductKey, std::string> ScannerDefinitions::FindLocalVersion(const std::string& sku) const {
    auto log = CSingleton<CLog>::GetInstance();
    log->Info(kCategory, "Searching for ", sku);
    // kNotInstalled stays the answer when the SKU has no set; otherwise FindVersion starts from
    // it.
    std::pair<ProductKey, std::string> result{{sku, "soft"}, kNotInstalled};
    if (const auto set = finders_.find(sku); set != finders_.end()) {
        bool found = false;
        set->second.FindVersion(result.second, found);
    }
    log->Info(kCategory, "Found ", sku, "/", result.second);
    return result;
}

}  // namespace Corvane::UpdateManager
