#pragma once

// A product entry's installer: the file the download job writes (beside
// the installer's name until it is verified, then under it), the confirm
// file beside it that records the size and digest it had when it was
// verified, and the entry's update status derived from the versions and
// those files, so an interrupted download resumes and a verified one is not
// fetched again. A file at the installer's name that no confirm file
// records is not ours: it is neither resumed nor deleted, and only a
// verified download takes its place.

#include "updater/update_status.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace Corvane::UpdateManager {

class Installer {
public:
    using Status = Corvane::UpdateManager::UpdateStatus;

    virtual ~Installer() = default;

    void Init(const std::string& url, const std::filesystem::path& path, Status status,
              const std::string& localVersion, const std::string& latestVersion);
    // Recomputes the status and the resume offset from the versions and the
    // files on disk; a download in progress keeps its status.
    void UpdateStatus(const std::string& localVersion, const std::string& latestVersion);

    bool IsInitialised() const { return initialised_; }
    Status GetStatus() const { return status_.load(); }
    void SetStatus(Status status) { status_.store(status); }
    const std::string& Url() const { return url_; }
    const std::filesystem::path& Path() const { return path_; }
    void SetUrlAndPath(const std::string& url, const std::filesystem::path& path) {
        url_ = url;
        path_ = path;
    }
    std::int64_t ResumeOffset() const { return resumeOffset_; }
    void SetSilent(bool silent) { silent_ = silent; }
    bool Silent() const { return silent_; }
    double InstallProgress() const { return installProgress_.load(); }

    // The installer's path with ".confirm" appended.
    std::filesystem::path ConfirmFilePath() const;
    // Whether the file at the installer's name is a verified download: its
    // confirm file records its size.
    bool IsConfirmed() const;
    // Records the installer file now on disk: its size, and `checksum`, or
    // the file's own digest when none is given. False when it cannot be
    // written, which leaves the download to be verified again.
    bool WriteConfirmFile(const std::string& checksum) const;

    // Runs the installer, on the install thread only: the bytes on disk must
    // still have the confirm file's digest and carry a trusted signature;
    // then the signed program runs from a private copy and its exit code
    // gives the status (9, else 11). A missing file gives 2.
    void Run();

private:
    std::atomic<double> installProgress_{-1.0};
    std::atomic<Status> status_{kStatusError};
    bool initialised_ = false;
    std::string url_;
    std::filesystem::path path_;
    std::int64_t resumeOffset_ = 0;
    bool silent_ = false;
};

// The confirm file's "size" and "checksum"; a size of 0 when the file cannot
// be read or holds no number there.
struct ConfirmRecord {
    std::int64_t size = 0;
    std::string checksum;
};
ConfirmRecord ReadConfirmFile(const std::filesystem::path& path);

}  // namespace Corvane::UpdateManager
