// The update status machine: the poll that follows each entry's download
// job and installer files, the controls that start and stop downloads and
// installs, and the handling of installs the install thread has finished.

#include "log/clog.h"
#include "updater/install_thread.h"
#include "updater/update_manager.h"

#include <system_error>

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "update_manager";

auto log() { return CSingleton<CLog>::GetInstance(); }

void updateStatus(ProductEntry& entry) {
    entry.installer.UpdateStatus(entry.description.localVersion, entry.description.version);
}

// Deletes `path` when it exists; false when it stays.
bool removeFile(const std::filesystem::path& path) {
    if (path.empty()) return true;
    std::error_code error;
    // With an error_code, remove reports a missing file by returning false without setting an
    // error. Testing the error instead of the result therefore counts an absent file as success.
    std::filesystem::remove(path, error);
    if (!error) return true;
    log()->Error(kCategory, "Failed to remove ", path.string(), " (", error.message(), ")");
    return false;
}

// Creates the download folder when it is missing and its parent exists;
// false, with the error line, when that fails.
bool prepareDownloadFolder(const std::filesystem::path& folder) {
    try {
        // An empty or existing folder needs no work. A missing parent is not created and does not
        // stop the launch here either; the caller is refused only when creating the folder fails
        // or a file system call throws.
        if (folder.empty() || std::filesystem::exists(folder) ||
            !std::filesystem::is_directory(folder.parent_path()))
            return true;
        if (!std::filesystem::create_directory(folder)) {
            log()->Error(kCategory, "Can't create download dir '", folder.string(), "'.");
            return false;
        }
    } catch (const std::filesystem::filesystem_error& error) {
        log()->Error(kCategory, "Can't create download dir '", folder.string(), "': ", error.what());
        return false;
    }
    return true;
}

}  // namespace

void UpdateManager::UpdateStates() {
    // A step may call RescanProduct, which can reach back into this table. Inserting into a
    // std::map leaves iterators and references to other entries valid, so the loop can go on.
    for (auto& [key, entry] : products_) UpdateState(key, entry);
}

// Performs one step for one entry: the status at the start selects the case, the case may set a
// new one, and the end of the method logs and announces the difference. An entry whose status
// stays the same passes without a log line, so polling often does not flood the log.
void UpdateManager::UpdateState(const ProductKey& key, ProductEntry& entry) {
    Installer& installer = entry.installer;
    const UpdateStatus old = installer.GetStatus();
    switch (old) {
        case kStatusDownloadInProgress: {
            DownloaderBackgrounder& job = *entry.download;
            switch (job.State()) {
                case DownloaderBackgrounder::kStateLaunched:
                    break;
                case DownloaderBackgrounder::kStateDownloading:
                    // The last field is false while data is still arriving; the verified case
                    // sends 1.0 with true as the closing event.
                    EventSource<DownloadProgressEvent>::Notify({key.sku, key.type, job.Progress(), false});
                    break;
                case DownloaderBackgrounder::kStateStopped:
                    // The entry is not recomputed in this step. The next poll enters the paused
                    // case, which does that from versions and files.
                    installer.SetStatus(kStatusDownloadPaused);
                    break;
                case DownloaderBackgrounder::kStateVerified:
                    // Without its confirm file the installer would not be
                    // run: a record that cannot be written fails the download.
                    if (!installer.WriteConfirmFile(job.Checksum())) {
                        installer.SetStatus(kStatusDownloadError);
                        break;
                    }
                    // Must come before the rescan below: UpdateInstallers treats a download in
                    // progress as busy and would keep the old address.
                    installer.SetStatus(kStatusInstallerAvailable);
                    EventSource<DownloadProgressEvent>::Notify({key.sku, key.type, 1.0, true});
                    // The description may have moved to a newer release while this file was being
                    // fetched. The rescan then binds the installer to the new address, and the
                    // status read at the end of this method already reflects that.
                    if (entry.description.permalink != installer.Url()) RescanProduct(key);
                    break;
                case DownloaderBackgrounder::kStateFailed:
                    installer.SetStatus(kStatusDownloadError);
                    break;
                default:
                    return;
            }
            break;
        }
        case kStatusDownloadPaused:
        case kStatusInstallerAvailable:
            updateStatus(entry);
            break;
        case kStatusInstallerStart:
            // Set before queueing because the installer object also carries the result that
            // ProcessCompletedInstaller reads later. Setting it afterwards could overwrite a
            // result that is already there.
            installer.SetStatus(kStatusInstallInProgress);
            QueueInstall(installer);
            break;
        case kStatusInstallComplete:
            // Sent on each poll while the status lasts, since the comparison at the end sees no
            // change. The rescan in ProcessCompletedInstaller recomputes the status.
            EventSource<ProductChangedEvent>::Notify({key.sku, key.type});
            break;
        case kStatusOsNotSupported:
            // The poll leaves this status alone; a later UpdateInstallers call recomputes it.
            return;
        default:
            break;
    }
    const UpdateStatus now = installer.GetStatus();
    if (now == old) return;
    log()->Info(kCategory, "State for product ", key.sku, " (", key.type, ") switch from ",
                UpdateStatusToString(old), " to ", UpdateStatusToString(now));
    EventSource<ProductChangedEvent>::Notify({key.sku, key.type});
}

bool UpdateManager::LaunchDownload(const ProductKey& key, bool force) {
    const auto found = products_.find(key);
    if (found == products_.end()) {
        log()->Error(kCategory, "Could not find product info for ", key.sku, " while launching download");
        return false;
    }
    ProductEntry& entry = found->second;
    const ProductDescription& d = entry.description;
    Installer& installer = entry.installer;
    // Brings the status up to date first, so that the checks below judge the present versions and
    // not the result of the last poll.
    updateStatus(entry);
    // A forced or failed download starts over: its job is stopped and its files are deleted. A
    // paused one skips this and keeps its partial file to resume from.
    if (force || installer.GetStatus() == kStatusDownloadError) RemoveDownload(key);
    // Read again because RemoveDownload recomputes the status.
    const UpdateStatus status = installer.GetStatus();
    if (!force && status != kStatusUpdateNeeded && status != kStatusDownloadPaused &&
        status != kStatusDownloadError) {
        log()->Warning(kCategory, " Attempt to launch download for ", d.name, " (", d.type, "/", d.sku,
                       ") but status is ", UpdateStatusToString(status));
        return false;
    }
    // InstallerPathFor gives an empty path when the address names no file, so there is nowhere to
    // write, even with force.
    if (installer.Path().empty()) {
        log()->Error(kCategory, " No download file for ", d.name, " (", d.type, "/", d.sku, ")");
        return false;
    }
    if (!prepareDownloadFolder(installer.Path().parent_path())) return false;
    log()->Info(kCategory, " Launch download for ", d.name, " (", d.type, "/", d.sku, ")");
    entry.download->Launch(
        {installer.Url(), installer.Path().string(), d.checksum, d.size, installer.ResumeOffset()});
    // From here UpdateState follows the job; without this status the poll would not look at the
    // job's state.
    installer.SetStatus(kStatusDownloadInProgress);
    return true;
}

bool UpdateManager::RemoveDownload(const ProductKey& key) {
    // Waits for the job to stop, so that it is not still writing the files deleted below. Success
    // also proves that the key is in the table, which is why the lookup that follows is not
    // checked.
    if (!StopDownload(key, true)) return false;
    ProductEntry& entry = products_.find(key)->second;
    const Installer& installer = entry.installer;
    // A file at the installer's name that no confirm file records is not a
    // download of ours: it stays.
    if (installer.IsConfirmed() && !removeFile(installer.Path())) return false;
    // The confirm file goes after the installer file. If the installer cannot be deleted, its
    // record stays and a later attempt still recognises it as a download; the other order would
    // leave a file that is no longer removed.
    if (!removeFile(installer.ConfirmFilePath()) || !removeFile(PartialFilePath(installer.Path())))
        return false;
    updateStatus(entry);
    return true;
}

// True means that the key is known, not that a download was running. The status is untouched here;
// UpdateState changes it to paused when it sees the stopped job.
bool UpdateManager::StopDownload(const ProductKey& key, bool wait) {
    const auto found = products_.find(key);
    if (found == products_.end()) {
        log()->Error(kCategory, "Could not find product info for ", key.sku, " while stopping download");
        return false;
    }
    log()->Info(kCategory, "Stop download for ", found->second.description.name, " (", key.sku, ")");
    found->second.download->Stop(wait);
    return true;
}

// Only marks the entry. The next UpdateStates poll sees the start status and queues the installer,
// so true means accepted, not installed.
bool UpdateManager::LaunchInstall(const ProductKey& key, bool silent) {
    const auto found = products_.find(key);
    if (found == products_.end()) {
        log()->Warning(kCategory, "Could not find product info for ", key.sku, " while launching install");
        return false;
    }
    Installer& installer = found->second.installer;
    const ProductDescription& d = found->second.description;
    // This also turns away a second call for the same product, because the first one has already
    // moved the status on to "installer start".
    if (installer.GetStatus() != kStatusInstallerAvailable) {
        log()->Warning(kCategory, "Attempt to launch installer for ", d.name, " (", d.sku,
                       ") but installer is not available.");
        return false;
    }
    log()->Info(kCategory, "Launch", silent ? " silent" : "", " installer of ", d.name, " (", d.sku, ")");
    installer.SetSilent(silent);
    installer.SetStatus(kStatusInstallerStart);
    return true;
}

void UpdateManager::ProcessCompletedInstaller() {
    const Installer* finished = nullptr;
    {
        const auto thread = CSingleton<InstallThread>::GetInstance();
        if (!thread->HasCompleted()) return;
        finished = thread->PopCompleted();
    }
    if (finished == nullptr) return;
    // Path and status are copied now because the rescan below can rebind this same installer and
    // recompute its status, which would lose the result of the run.
    const std::filesystem::path path = finished->Path();
    const UpdateStatus status = finished->GetStatus();
    auto found = products_.begin();
    while (found != products_.end() && found->second.installer.Path() != path) ++found;
    if (found == products_.end()) {
        log()->Error(kCategory, " Could not find product information for ", path.string(),
                     " to process completed installer");
        return;
    }
    const ProductDescription& d = found->second.description;
    log()->Info(kCategory, "Installation of ", d.name, path.string(), " complete with status ",
                UpdateStatusToString(status));
    // A copy of the key, since the rescan may replace the description that d refers to.
    const ProductKey key{d.sku, d.type};
    EventSource<ProductChangedEvent>::Notify({key.sku, key.type});
    RescanProduct(key);
    const auto entry = products_.find(key);
    if (entry == products_.end()) {
        log()->Error(kCategory, "Product '", key.sku, "' disapeared after install.");
        EventSource<InstallFinishedEvent>::Notify({key.sku, key.type, false});
        return;
    }
    // A completed run is not enough: the rescan must also find the product up to date. If the
    // installer reports completion but the recomputed status is still "update needed", the event
    // carries false.
    const bool success =
        status == kStatusInstallComplete && entry->second.installer.GetStatus() == kStatusUpToDate;
    EventSource<InstallFinishedEvent>::Notify({key.sku, key.type, success});
    log()->Notice(kCategory, "Install of product '", key.type, "/", key.sku, "' ",
                  success ? "succeeded" : "failed or was cancelled");
}

}  // namespace Corvane::UpdateManager
