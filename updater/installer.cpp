/*
 * Works out an entry's update status from two version strings and the files on disk, and keeps the
 * confirm file that marks a download as verified. Init stores the path and a status and then lets
 * UpdateStatus decide. UpdateStatus relies on IsConfirmed, which compares the size
 * WriteConfirmFile recorded with that of the file now on disk.
 */
#include "updater/installer.h"

#include "log/clog.h"
#include "updater/downloader_backgrounder.h"
#include "updater/file_checksum.h"
#include "updater/json_values.h"
#include "updater/replace_file.h"
#include "updater/version_number.h"

#include <boost/property_tree/json_parser.hpp>

#include <sstream>

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "update_manager";
// A size and a digest.
constexpr std::uint64_t kMaxConfirmFileBytes = 64 * 1024;

// Whether anything stands at `path`; a check that fails counts as nothing.
bool entryExists(const std::filesystem::path& path) {
    std::error_code error;
    const bool found = std::filesystem::exists(path, error);
    if (error) {
        CSingleton<CLog>::GetInstance()->Warning(kCategory, "Failed to check file existence. (",
                                                 error.message(), ")");
        return false;
    }
    return found;
}

// Gives 0 on failure, which IsConfirmed takes as not confirmed and UpdateStatus as a resume from
// the start.
std::int64_t fileSize(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : std::int64_t(size);
}

}  // namespace

ConfirmRecord ReadConfirmFile(const std::filesystem::path& path) {
    ConfirmRecord record;
    try {
        boost::property_tree::ptree tree;
        std::string error;
        if (!ReadJsonFile(path, kMaxConfirmFileBytes, tree, error)) {
            CSingleton<CLog>::GetInstance()->Error(kCategory, "Error reading confirm file ", path.string(),
                                                   "(", error, ")");
            return {};
        }
        record.size = tree.get_optional<std::int64_t>("size").value_or(0);
        record.checksum = tree.get_optional<std::string>("checksum").value_or("");
    } catch (const boost::property_tree::ptree_error& error) {
        CSingleton<CLog>::GetInstance()->Error(kCategory, "Error reading confirm file ", path.string(), "(",
                                               error.what(), ")");
        return {};
    }
    return record;
}

void Installer::Init(const std::string& url, const std::filesystem::path& path, Status status,
                     const std::string& localVersion, const std::string& latestVersion) {
    SetUrlAndPath(url, path);
    // Stored before UpdateStatus, which keeps it only if it is kStatusDownloadInProgress and
    // otherwise replaces it.
    status_.store(status);
    resumeOffset_ = 0;
    UpdateStatus(localVersion, latestVersion);
    initialised_ = true;
}

void Installer::UpdateStatus(const std::string& localVersion, const std::string& latestVersion) {
    resumeOffset_ = 0;
    if (status_.load() == kStatusDownloadInProgress) return;
    const std::uint64_t latest = ParseVersion(latestVersion);
    // Without this test a latest version of 0 would make every local version count as up to date,
    // since the numbers are unsigned.
    if (latest == 0) return status_.store(kStatusUnknown);
    if (ParseVersion(localVersion) >= latest) return status_.store(kStatusUpToDate);
    const std::filesystem::path confirm = ConfirmFilePath();
    if (entryExists(confirm)) {
        if (IsConfirmed()) return status_.store(kStatusInstallerAvailable);
        std::error_code error;
        // Only the record goes; the file at the installer's name stays. Left in place, a stale
        // record could match a later file that happened to have the same size.
        std::filesystem::remove(confirm, error);
        if (error)
            CSingleton<CLog>::GetInstance()->Error(kCategory, "Failed to remove ", confirm.string(), "(",
                                                   error.message(), ")");
    }
    const std::filesystem::path part = PartialFilePath(path_);
    if (!entryExists(part)) return status_.store(kStatusUpdateNeeded);
    status_.store(kStatusDownloadPaused);
    // A part file of 4096 bytes gives a resume offset of 4096.
    resumeOffset_ = fileSize(part);
}

bool Installer::IsConfirmed() const {
    if (!entryExists(path_) || !entryExists(ConfirmFilePath())) return false;
    const std::int64_t confirmed = ReadConfirmFile(ConfirmFilePath()).size;
    // Only sizes are compared, the digest being left to Run: 1000 recorded and 1000 on disk
    // confirm, 999 on disk does not. As 0 also stands for an unreadable record, an empty file is
    // not confirmed.
    return confirmed != 0 && confirmed == fileSize(path_);
}

std::filesystem::path Installer::ConfirmFilePath() const {
    std::filesystem::path confirm = path_;
    confirm += ".confirm";
    return confirm;
}

// The installer must already stand under its final name, as the size is taken from there. A given
// checksum must be the MD5 in lower-case digits, since Run compares the text exactly. If the
// file's own digest cannot be computed, an empty one is recorded and Run refuses the file.
bool Installer::WriteConfirmFile(const std::string& checksum) const {
    boost::property_tree::ptree tree;
    tree.put("size", std::to_string(fileSize(path_)));
    tree.put("checksum", checksum.empty() ? FileChecksum(path_) : checksum);
    std::ostringstream text;
    boost::property_tree::write_json(text, tree);
    if (!ReplaceFile(ConfirmFilePath(), text.str())) {
        CSingleton<CLog>::GetInstance()->Error(kCategory, "Failed to write ", ConfirmFilePath().string());
        return false;
    }
    return true;
}

}  // namespace Corvane::UpdateManager
