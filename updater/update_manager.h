#pragma once

// The core of the updater: one entry per product it was asked about, each
// filled with the product's latest release as the resources server
// describes it, bound to an installer file in the user's Downloads folder,
// and driven through the update statuses by a poll that follows the entry's
// download job and the install thread.
//
// Every operation runs on the calling thread (the message thread in the
// updater) and takes no lock: the download jobs and the install thread only
// touch their own atomic fields. Server queries block that thread.

#include "updater/downloader_backgrounder.h"
#include "updater/events.h"
#include "updater/installer.h"
#include "updater/product_description.h"
#include "updater/product_key.h"
#include "updater/scanner_definitions.h"
#include "updater/update_status.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace Corvane::UpdateManager {

struct ProductEntry {
    explicit ProductEntry(const ProductKey& key);

    ProductDescription description;
    Installer installer;
    // Created with the entry (its worker thread starts at once) and never
    // replaced.
    std::shared_ptr<DownloaderBackgrounder> download;
};

class UpdateManager : public EventSource<ProductListChangedEvent>,
                      public EventSource<ProductChangedEvent>,
                      public EventSource<DownloadProgressEvent>,
                      public EventSource<InstallFinishedEvent> {
public:
    using Table = std::map<ProductKey, ProductEntry>;

    // `server` is put in front of every resources path; `platform` is the
    // platform word of that path.
    UpdateManager(const std::string& scannerDefinitionPath, const std::string& server,
                  const std::string& platform);
    // Ends the install thread (waiting for a running installer), then the
    // download jobs.
    ~UpdateManager() override;
    UpdateManager(const UpdateManager&) = delete;
    UpdateManager& operator=(const UpdateManager&) = delete;

    // Creates or refreshes one entry and binds its installer.
    void AddProduct(const ProductKey& key, const std::string& localVersion);
    // Throws std::out_of_range for a key that is not in the table.
    ProductEntry& GetProduct(const ProductKey& key);
    // Creates the missing entries and refreshes their descriptions from the
    // server; an unreachable server is not asked again within the call.
    void ProcessProductInfo(const std::map<ProductKey, std::string>& request);
    // Binds each entry's installer to its file and recomputes its status.
    void UpdateInstallers(Table::iterator first, Table::iterator last);
    // Takes the entry's local version anew and refreshes it.
    void RescanProduct(const ProductKey& key);
    // The file in the download folder named after the address's last
    // segment; an empty path when that segment is empty, "." or "..", which
    // would name the download folder or its parent.
    std::filesystem::path InstallerPathFor(const std::string& url) const;
    // Debug lines describing every entry, when "update_manager" logs debug.
    void DumpData();

    // The status machine: one poll step over every entry, and the controls
    // that move an entry along.
    void UpdateStates();
    bool LaunchDownload(const ProductKey& key, bool force);
    bool RemoveDownload(const ProductKey& key);
    bool StopDownload(const ProductKey& key, bool wait);
    bool LaunchInstall(const ProductKey& key, bool silent);
    // Handles at most one install the install thread has finished.
    void ProcessCompletedInstaller();

    const std::filesystem::path& DownloadFolder() const { return downloadFolder_; }

private:
    void UpdateState(const ProductKey& key, ProductEntry& entry);
    // Recomputes the entry's status from its versions and files; a newer
    // release the running system is outside of gives status 10.
    static void RecomputeStatus(ProductEntry& entry);

    ScannerDefinitions scannerDefinitions_;
    std::string server_;
    Table products_;
    bool connected_ = true;
    std::string platform_;
    std::filesystem::path downloadFolder_;
};

}  // namespace Corvane::UpdateManager
