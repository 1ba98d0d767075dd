#include "updater/downloader_backgrounder.h"

#include "log/clog.h"
#include "updater/file_checksum.h"
#include "updater/url_text.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "download";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::int64_t fileSize(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : std::int64_t(size);
}

}  // namespace

DownloaderBackgrounder::DownloaderBackgrounder(const std::string& name, TlsSettings tls)
    : worker_(ActiveDownloader::Create(name)), request_(std::move(tls)) {}

DownloaderBackgrounder::~DownloaderBackgrounder() {
    closing_.store(true);
    Stop(true);
    worker_.reset();  // runs what is still queued, which returns at once while closing
}

void DownloaderBackgrounder::Launch(Data request) {
    auto shared = std::make_shared<Data>(std::move(request));
    state_.store(kStateLaunched);
    // No transfer is made for ftp addresses: the state stays at "launched".
    if (startsWithNoCase(shared->url, "ftp")) {
        worker_->Send([] {});
        return;
    }
    shared->url = WithDefaultScheme(shared->url);
    worker_->Send([this, shared] { HttpDownload(shared); });
}

void DownloaderBackgrounder::Stop(bool wait) {
    if (state_.load() == kStateDownloading) {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopRequests_.push(1);
    }
    if (wait) std::lock_guard<std::mutex> job(jobMutex_);
}

std::string DownloaderBackgrounder::Checksum() const {
    std::lock_guard<std::mutex> lock(checksumMutex_);
    return checksum_;
}

bool DownloaderBackgrounder::TakeStopRequest() {
    std::lock_guard<std::mutex> lock(stopMutex_);
    if (stopRequests_.empty()) return false;
    stopRequests_.pop();
    return true;
}

void DownloaderBackgrounder::HttpDownload(const std::shared_ptr<Data>& request) {
    std::lock_guard<std::mutex> job(jobMutex_);
    if (closing_.load()) return;
    const std::filesystem::path path(request->file);
    try {
        CSingleton<CLog>::GetInstance()->Info(kCategory, "HttpDownload Start ", LoggedUrl(request->url),
                                              " -> ", path, " (expected size: ", request->size,
                                              ", checksum: ", request->checksum, ")");
        state_.store(kStateDownloading);
        std::int32_t state = Transfer(*request, path);
        CSingleton<CLog>::GetInstance()->Info(kCategory, "Download complete (", path, ")");
        if (state == kStateDownloading) state = Verify(*request, path);
        state_.store(state);
    } catch (const std::exception& error) {
        CSingleton<CLog>::GetInstance()->Error(kCategory, "Error while downloading ", LoggedUrl(request->url),
                                               " to ", path, " : ", LoggedText(error.what(), request->url));
        state_.store(kStateFailed);
    }
    TakeStopRequest();
}

std::int32_t DownloaderBackgrounder::Transfer(Data& request, const std::filesystem::path& path) {
    // A partial file of another size than the one given is not trusted.
    if (request.resumeOffset != fileSize(path)) {
        request.resumeOffset = 0;
        std::filesystem::remove(path);
    }
    progress_.store(request.size > 0 && request.resumeOffset >= 0
                        ? std::min(1.0, double(request.resumeOffset) / double(request.size))
                        : 0.0);
    std::ofstream file(path, std::ios::binary | std::ios::app);
    if (!file) throw std::runtime_error("cannot open the file for writing");

    request_.SetRangeStart(request.resumeOffset);
    request_.Request(request.url);
    expectedTotal_ = request_.ExpectedSize();
    if (!request_.IsAccepted())
        return request_.Status() == HttpRequest::kStatusNoResponse ? kStateStopped : kStateFailed;
    if (request_.RangeStart() != request.resumeOffset) {
        // The server sent the whole file: what was kept is written over.
        file.close();
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) throw std::runtime_error("cannot open the file for writing");
    }

    std::int32_t state = kStateDownloading;
    progress_.store(request_.Progress());
    while (request_.HasMore()) {
        if (request_.ReadChunk(file) == 0) {
            state = kStateStopped;
            break;
        }
        if (!file) throw std::runtime_error("cannot write the file");
        progress_.store(request_.Progress());
        currentSize_ = request_.Written();
        if (TakeStopRequest() || closing_.load()) {
            state = kStateStopped;
            break;
        }
    }
    if (request_.Status() == HttpRequest::kStatusResumable) state = kStateStopped;
    if (request_.Status() == HttpRequest::kStatusBroken) state = kStateFailed;
    return state;
}

std::int32_t DownloaderBackgrounder::Verify(const Data& request, const std::filesystem::path& path) {
    auto log = [] { return CSingleton<CLog>::GetInstance(); };
    std::int32_t result = kStateVerified;
    currentSize_ = fileSize(path);
    if (expectedTotal_ > 0) {
        if (currentSize_ != expectedTotal_) {
            log()->Error(kCategory, "The size of ", path, " is ", currentSize_, " while ", expectedTotal_,
                         " is expected");
            result = kStateFailed;
        }
    } else {
        log()->Error(kCategory, "Invalid expected size for ", request.file, " (", expectedTotal_, ")");
    }
    // The description's size is the size of the release: a file of any other
    // size is not the installer, whatever the transfer said.
    if (request.size > 0 && currentSize_ != request.size) {
        log()->Error(kCategory, "The size of ", path, " is ", currentSize_, " while ", request.size,
                     " is expected");
        result = kStateFailed;
    }
    {
        std::lock_guard<std::mutex> lock(checksumMutex_);
        checksum_.clear();
    }
    if (request.checksum.empty()) {
        log()->Warning(kCategory, "No expected checksum for ", path, ". Can't verify download.");
        // Without a size from either side nothing vouches for the bytes.
        if (expectedTotal_ <= 0 && request.size <= 0) {
            log()->Error(kCategory, "Nothing to verify ", path, " against");
            result = kStateFailed;
        }
        return result;
    }
    std::string checksum = FileChecksum(path);
    log()->Debug(kCategory, "Checksum : '", checksum, "'. Expected: '", request.checksum, "'");
    if (checksum != request.checksum) {
        log()->Error(kCategory, "Bad checksum for ", path);
        result = kStateFailed;
    }
    std::lock_guard<std::mutex> lock(checksumMutex_);
    checksum_ = std::move(checksum);
    return result;
}

}  // namespace Corvane::UpdateManager
