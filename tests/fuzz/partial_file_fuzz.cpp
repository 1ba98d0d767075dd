// Resuming from a partial download file: the input holds a partial file
// (its length in the first two bytes) and the file the local server serves
// (the rest). The job resumes from the partial file's size with the served
// file's digest, and ends verified exactly when the partial file is a
// prefix of the served file, the installer's name then holding the served
// bytes; a download that fails leaves nothing at that name.

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"
#include "local_server.h"
#include "log/clog.h"
#include "updater/downloader_backgrounder.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

using ostinar::fuzz::check;

namespace {

using Job = Corvane::UpdateManager::DownloaderBackgrounder;

std::filesystem::path scratchFile() {
    static const std::filesystem::path file = ostinar::fuzz::privateFolder() / "Installer.exe";
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The log engine first, so that it outlives the job, which logs as it ends.
    static const bool logFirst = (ostinar::CSingleton<ostinar::CLog>::GetInstance(), true);
    static ostinar::test::LocalServer server;
    static Job job("soft/fuzz");
    (void)logFirst;
    const std::size_t partialBytes = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    const std::string partial(reinterpret_cast<const char*>(data + 2), partialBytes);
    const std::string served(reinterpret_cast<const char*>(data + 2 + partialBytes), size - 2 - partialBytes);
    server.route("/Installer.exe", {.body = served});
    const std::filesystem::path file = scratchFile();
    std::filesystem::remove(file);
    {
        std::ofstream out(Corvane::UpdateManager::PartialFilePath(file), std::ios::binary | std::ios::trunc);
        out.write(partial.data(), std::streamsize(partial.size()));
    }
    Poco::MD5Engine md5;
    md5.update(served);
    job.Launch({server.url("/Installer.exe"), file.string(), Poco::DigestEngine::digestToHex(md5.digest()),
                std::int64_t(served.size()), std::int64_t(partial.size())});
    std::int32_t state = Job::kStateLaunched;
    for (int waited = 0; waited < 20000; ++waited) {
        state = job.State();
        if (state != Job::kStateLaunched && state != Job::kStateDownloading) break;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::ifstream in(file, std::ios::binary);
    const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool prefix = served.compare(0, partial.size(), partial) == 0 && partial.size() <= served.size();
    check(state == (prefix ? Job::kStateVerified : Job::kStateFailed));
    if (state == Job::kStateVerified) check(onDisk == served);
    if (state != Job::kStateVerified) check(!std::filesystem::exists(file));
    return 0;
}
