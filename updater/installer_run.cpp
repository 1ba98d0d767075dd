// Running an installer on the install thread. The file may have waited days
// in the download folder since it was verified, so the very bytes that will
// run are checked again: the digest the confirm file recorded, then the
// signature; only then are they written to a private copy and started.

#include "log/clog.h"
#include "platform/folders/regular_file.h"
#include "platform/system/code_signature.h"
#include "updater/downloader_backgrounder.h"
#include "updater/file_checksum.h"
#include "updater/install_thread.h"
#include "updater/installer.h"
#include "updater/private_copy.h"

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "install";

std::string readWhole(const std::filesystem::path& path) {
    ostinar::FileBytes read =
        ostinar::readRegularFile(path, std::uint64_t(DownloaderBackgrounder::kMaxInstallerBytes));
    if (!read.bytes)
        throw std::filesystem::filesystem_error(
            "cannot read the installer: it " +
                ostinar::describeRefusal(read.refusal,
                                         std::uint64_t(DownloaderBackgrounder::kMaxInstallerBytes)),
            path, std::make_error_code(std::errc::io_error));
    return std::move(*read.bytes);
}

}  // namespace

void Installer::Run() {
    auto log = [] { return CSingleton<CLog>::GetInstance(); };
    log()->Info(kCategory, "Run ", path_.string());
    installProgress_.store(-1.0);
    try {
        if (!std::filesystem::exists(path_)) {
            log()->Error(kCategory, path_.string(), " does not exist");
            status_.store(kStatusUpdateNeeded);
            return;
        }
        const std::string bytes = readWhole(path_);
        const std::string confirmed = ReadConfirmFile(ConfirmFilePath()).checksum;
        if (confirmed.empty() || BytesChecksum(bytes) != confirmed) {
            log()->Error(kCategory, path_.string(), " is not the installer that was verified");
            status_.store(kStatusError);
            return;
        }
        const std::optional<std::string> program =
            ostinar::verifiedProgram(bytes, ostinar::trustedKeysFolder());
        if (!program) {
            log()->Error(kCategory, "The signature of ", path_.string(), " does not verify; it is not run");
            status_.store(kStatusError);
            return;
        }
        const PrivateCopy copy(*program, path_.filename());
        status_.store(InstallThread::RunInstaller(copy.Path().string(), silent_) ? kStatusInstallComplete
                                                                                 : kStatusError);
    } catch (const std::filesystem::filesystem_error& error) {
        log()->Error(kCategory, "Failed to run installer: ", error.what());
    }
}

}  // namespace Corvane::UpdateManager
