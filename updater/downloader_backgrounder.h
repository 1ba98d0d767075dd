#pragma once

// One product's download job: fetches the installer on a worker thread of
// its own, resumes a partial file with a byte range, reports progress and
// state through atomic fields, and verifies the finished file before it
// reports success. A file counts as verified only when its size is the one
// the server announced (and the description's, when it gives one) and its
// MD5 digest is the expected one, when one is expected. The bytes go to a
// partial file beside the installer's name (PartialFilePath) and take that
// name only once verified: a download that fails leaves whatever file had
// the name as it was.

#include "updater/active_downloader.h"
#include "updater/http_request.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <queue>
#include <string>

namespace Corvane::UpdateManager {

// Where the download of `file` is written until it is verified: its name
// with ".part" appended.
std::filesystem::path PartialFilePath(const std::filesystem::path& file);

class DownloaderBackgrounder {
public:
    struct Data {
        std::string url;                // the installer's download address
        std::string file;               // the local installer file
        std::string checksum;           // expected MD5, lower-case hexadecimal; empty: none
        std::int64_t size = 0;          // expected size from the description; 0: none
        std::int64_t resumeOffset = 0;  // bytes of the partial file to keep; 0: start anew
    };

    // No installer is larger: a description or a server that says more is
    // refused before a byte is written.
    static constexpr std::int64_t kMaxInstallerBytes = std::int64_t(8) << 30;

    // The job's state word.
    enum : std::int32_t {
        kStateLaunched = 0,  // launched, not yet running (also: nothing launched)
        kStateDownloading = 1,
        kStateStopped = 2,  // stopped or interrupted: the file may be resumed
        kStateVerified = 4,
        kStateFailed = 5,
    };

    explicit DownloaderBackgrounder(const std::string& name, TlsSettings tls = {});
    // Stops a running download, waits for it, then ends the worker.
    ~DownloaderBackgrounder();
    DownloaderBackgrounder(const DownloaderBackgrounder&) = delete;
    DownloaderBackgrounder& operator=(const DownloaderBackgrounder&) = delete;

    // Posts a download of `request` to the worker and returns at once.
    void Launch(Data request);
    // Asks a running download to stop after its current chunk; with `wait`,
    // returns once no download runs. Nothing is asked of an idle job.
    void Stop(bool wait);

    std::int32_t State() const { return state_.load(); }
    double Progress() const { return progress_.load(); }
    // The MD5 digest computed by the last verification; empty when none.
    std::string Checksum() const;

private:
    void HttpDownload(const std::shared_ptr<Data>& request);
    // Runs the transfer into `path` and returns the state it ends in.
    std::int32_t Transfer(Data& request, const std::filesystem::path& part);
    std::int32_t Verify(const Data& request, const std::filesystem::path& part);
    bool TakeStopRequest();

    std::unique_ptr<ActiveDownloader> worker_;
    std::mutex stopMutex_;
    std::queue<std::int32_t> stopRequests_;
    std::atomic<bool> closing_{false};
    std::atomic<double> progress_{0.0};
    std::atomic<std::int32_t> state_{kStateLaunched};
    HttpRequest request_;
    std::int64_t currentSize_ = 0;
    std::int64_t expectedTotal_ = 0;
    mutable std::mutex checksumMutex_;
    std::string checksum_;
    std::mutex jobMutex_;
};

}  // namespace Corvane::UpdateManager
