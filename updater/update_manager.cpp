// The product table and its refresh from the resources server. The status
// machine that moves the entries along is in update_states.cpp.

#include "updater/update_manager.h"

#include "log/clog.h"
#include "log/path_helpers.h"
#include "updater/install_thread.h"
#include "updater/resources.h"
#include "updater/timing.h"
#include "updater/url_text.h"

#include <boost/property_tree/ptree.hpp>

#include <stdexcept>

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "update_manager";
constexpr const char* kSoftType = "soft";

}  // namespace

// The download job is labelled with type and sku joined by a slash, so type "soft" and sku "abc"
// give "soft/abc".
ProductEntry::ProductEntry(const ProductKey& key)
    : download(std::make_shared<DownloaderBackgrounder>(key.type + "/" + key.sku)) {}

UpdateManager::UpdateManager(const std::string& scannerDefinitionPath, const std::string& server,
                             const std::string& platform)
    : scannerDefinitions_(std::filesystem::path(scannerDefinitionPath)),
      server_(server),
      platform_(platform) {
    CSingleton<CLog>::GetInstance()->Info(kCategory, " Initialize UpdateManager");
    std::string folder;
    // When the lookup fails, downloadFolder_ stays empty and InstallerPathFor returns a bare file
    // name.
    if (ostinar::GetKnownFolderPath(ostinar::FOLDERID_Downloads, folder)) downloadFolder_ = folder;
}

UpdateManager::~UpdateManager() {
    CSingleton<CLog>::GetInstance()->Info(kCategory, " Terminate UpdateManager");
    // The install thread holds the entries' installers while it runs them:
    // it ends (waiting for a running installer) before the entries go.
    (void)CSingleton<InstallThread>::GetInstance();
    CSingleton<InstallThread>::Release();
}

// The description is refreshed first because UpdateInstallers takes the address and versions from
// it. The range from found to its successor holds just this one entry, so other installers are
// left alone.
void UpdateManager::AddProduct(const ProductKey& key, const std::string& localVersion) {
    ProcessProductInfo({{key, localVersion}});
    const auto found = products_.find(key);
    if (found != products_.end()) UpdateInstallers(found, std::next(found));
}

ProductEntry& UpdateManager::GetProduct(const ProductKey& key) {
    const auto found = products_.find(key);
    if (found == products_.end()) throw std::out_of_range("invalid map<K, T> key");
    return found->second;
}

// Only descriptions change here. The installers keep their old address, path and status until
// UpdateInstallers runs, so callers follow this with that call.
void UpdateManager::ProcessProductInfo(const std::map<ProductKey, std::string>& request) {
    auto log = [] { return CSingleton<CLog>::GetInstance(); };
    const CTiming timing("ProcessProductInfo", true);
    log()->Info(kCategory, " Getting descriptions for all products");
    // A local copy, so that a server that gives no response is skipped for the remaining keys of
    // this request, while the next call tries it again.
    bool query = connected_;
    HttpRequest http;
    for (const auto& [key, localVersion] : request) {
        // try_emplace constructs an entry, and with it a download job, only when the key is
        // missing. An existing entry keeps its installer and its running job.
        ProductEntry& entry = products_.try_emplace(key, key).first->second;
        entry.description.sku = key.sku;
        entry.description.type = key.type;
        // Set before the server is asked, so the new local version is kept even when the query is
        // skipped or fails. The release data from an earlier refresh then stays as it was.
        entry.description.localVersion = localVersion;
        if (!query) continue;

        boost::property_tree::ptree reply;
        if (!GetJson(http, server_ + BuildResourcesPath(key.sku, key.type, platform_, "latest"), reply)) {
            // No response ends the queries of this call, but the loop goes on so that the
            // remaining keys still get their entries and local versions. Another failure, such as
            // a malformed reply, costs just this product its refresh.
            if (http.Status() == HttpRequest::kStatusNoResponse) {
                log()->Error(kCategory, " Could not connect to resources server.");
                query = false;
            } else {
                log()->Error(kCategory, " Could not get product information for ", key.sku,
                             ": invalid response (no response or invalid json format");
            }
            continue;
        }
        const ParseResourcesReply parsed(reply);
        if (!parsed.IsValid()) {
            log()->Warning(kCategory, " Could not get product information for ", key.sku,
                           ": invalid resource data");
            continue;
        }
        // Filled apart from the entry and moved in only on success, so a rejected reply cannot
        // leave a half-written description behind.
        ProductDescription description;
        if (ProductDescriptionFactory().Create(key.sku, key.type, localVersion, parsed.First(), description))
            entry.description = std::move(description);
        else
            log()->Warning(kCategory, " Could not get product information for ", key.sku,
                           ": invalid description data");
    }
}

// The system check replaces just the "update needed" result. A product that is up to date, for
// example, keeps that status even if the latest release does not support this system.
void UpdateManager::RecomputeStatus(ProductEntry& entry) {
    entry.installer.UpdateStatus(entry.description.localVersion, entry.description.version);
    if (entry.installer.GetStatus() == kStatusUpdateNeeded && !entry.description.IsOSSupported())
        entry.installer.SetStatus(kStatusOsNotSupported);
}

// Handles the half-open range from first up to but not including last. An installer seen for the
// first time is initialised; a known one is rebound if its address or path changed, then gets its
// status recomputed. The list event goes out once, after the whole range is done.
void UpdateManager::UpdateInstallers(Table::iterator first, Table::iterator last) {
    for (auto it = first; it != last; ++it) {
        ProductEntry& entry = it->second;
        const ProductDescription& description = entry.description;
        const std::filesystem::path path = InstallerPathFor(description.permalink);
        // An entry without a version has no release description yet, so its empty path is expected
        // and is not logged as an error.
        if (path.empty() && !description.version.empty())
            CSingleton<CLog>::GetInstance()->Error(
                kCategory, "The download address ", LoggedUrl(description.permalink), " of ",
                description.name, " (", description.sku, ") names no file; it is not fetched");
        Installer& installer = entry.installer;
        if (!installer.IsInitialised()) {
            installer.Init(description.permalink, path, kStatusUnknown, description.localVersion,
                           description.version);
            if (installer.GetStatus() == kStatusUpdateNeeded && !description.IsOSSupported())
                installer.SetStatus(kStatusOsNotSupported);
            // Sent only on first binding. For an installer that was already initialised, this
            // method sends no event of its own per product, just the list event at the end.
            EventSource<ProductChangedEvent>::Notify({it->first.sku, it->first.type});
            continue;
        }
        const UpdateStatus status = installer.GetStatus();
        // A download or install under way keeps its file.
        const bool busy = status == kStatusDownloadInProgress || status == kStatusDownloadPaused ||
                          status == kStatusInstallerStart || status == kStatusInstallInProgress;
        // A busy installer keeps its old address even if the description already has a newer one.
        // UpdateState notices the difference once the download is verified and calls
        // RescanProduct, which comes back here with a status that no longer counts as busy.
        if ((installer.Url() != description.permalink || installer.Path() != path) && !busy)
            installer.SetUrlAndPath(description.permalink, path);
        RecomputeStatus(entry);
    }
    DumpData();
    EventSource<ProductListChangedEvent>::Notify({});
}

// For type "soft" the local version is looked up again through the scanner definitions; other
// types reuse the version already in the table. An unknown key of another type leaves the request
// empty, so no entry is created or refreshed.
void UpdateManager::RescanProduct(const ProductKey& key) {
    std::map<ProductKey, std::string> request;
    const auto found = products_.find(key);
    if (key.type == kSoftType)
        request.insert(scannerDefinitions_.FindLocalVersion(key.sku));
    else if (found != products_.end())
        request.emplace(key, found->second.description.localVersion);
    ProcessProductInfo(request);
    const auto entry = products_.find(key);
    if (entry != products_.end()) UpdateInstallers(entry, std::next(entry));
}

std::filesystem::path UpdateManager::InstallerPathFor(const std::string& url) const {
    const std::string::size_type slash = url.rfind('/');
    const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return {};
    return downloadFolder_ / name;
}

void UpdateManager::DumpData() {
    auto log = [] { return CSingleton<CLog>::GetInstance(); };
    // Checked up front so that the table is not walked and its strings are not built when debug
    // lines are off.
    if (!log()->IsEnabled(kCategory, ostinar::kLogDebug)) return;
    log()->Debug(kCategory, "  Local computed data:");
    for (const auto& [key, entry] : products_) {
        const ProductDescription& d = entry.description;
        // The address goes through LoggedUrl because a permalink may carry a password, which must
        // not reach the log.
        log()->Debug(kCategory, "Data for ", d.name, ":", "\n  URL:            ", LoggedUrl(d.permalink),
                     "\n  SKU:            ", d.sku, "\n  Type:           ", d.type,
                     "\n  Local version:  ", d.localVersion, "\n  Latest Version: ", d.version,
                     "\n  Installer File: ", entry.installer.Path().string(),
                     "\n  Status:         ", UpdateStatusToString(entry.installer.GetStatus()));
    }
}

}  // namespace Corvane::UpdateManager
