/*
 * Runs one download at a time on the worker: Launch queues a job, and HttpDownload takes it
 * through Transfer, Verify and publish, each step running only if the one before succeeded. Other
 * threads follow it through the atomic state and progress, and ask it to stop through a locked
 * queue that is polled between chunks. jobMutex_ is held for the whole job, which lets Stop wait
 * for its end. The request object, currentSize_ and expectedTotal_ have no lock because the job
 * alone uses them; expectedTotal_ carries the announced size from Transfer to Verify.
 */
#include "updater/downloader_backgrounder.h"

#include "log/clog.h"
#include "updater/file_checksum.h"
#include "updater/url_text.h"

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ostream>
#include <stdexcept>

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "download";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The casts matter: tolower is undefined for negative char values other than EOF.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// A missing or unreadable file counts as 0 bytes, which matches a resume offset of 0.
std::int64_t fileSize(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : std::int64_t(size);
}

// The partial file opened for writing, appended to or emptied: never
// through a link (one at its name is removed, the file made anew), never a
// named pipe or a device; -1 when it cannot be.
int openPartialFile(const std::filesystem::path& part, bool append) {
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from waiting for a
    // named pipe's reader. O_TRUNC is left out on purpose of order: nothing is emptied until fstat
    // has shown a regular file.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(part.c_str(), kFlags, 0644);
    if (fd < 0 && errno == ELOOP) {
        std::error_code error;
        std::filesystem::remove(part, error);
        // O_EXCL makes this fail if something has taken the name again since the removal.
        fd = ::open(part.c_str(), kFlags | O_EXCL, 0644);
    }
    if (fd < 0) return -1;
    struct stat status {};
    const bool ready = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                       (append ? ::lseek(fd, 0, SEEK_END) >= 0 : ::ftruncate(fd, 0) == 0);
    if (ready) return fd;
    ::close(fd);
    return -1;
}

// Gives the verified file the installer's name, in place of whatever had it.
std::int32_t publish(const std::filesystem::path& part, const std::filesystem::path& path) {
    std::error_code error;
    // The partial file lies in the same directory, so the rename replaces an existing installer in
    // one step, without a half-written file under that name.
    std::filesystem::rename(part, path, error);
    if (!error) return DownloaderBackgrounder::kStateVerified;
    CSingleton<CLog>::GetInstance()->Error(kCategory, "Cannot move ", part, " to ", path, ": ",
                                           error.message());
    return DownloaderBackgrounder::kStateFailed;
}

}  // namespace

std::filesystem::path PartialFilePath(const std::filesystem::path& file) {
    std::filesystem::path part = file;
    part += ".part";
    return part;
}

DownloaderBackgrounder::DownloaderBackgrounder(const std::string& name, TlsSettings tls)
    : worker_(ActiveDownloader::Create(name)), request_(std::move(tls)) {}

DownloaderBackgrounder::~DownloaderBackgrounder() {
    // Set before Stop, so that a running job ends after its current chunk and queued jobs return
    // at their first check.
    closing_.store(true);
    Stop(true);
    worker_.reset();  // runs what is still queued, which returns at once while closing
}

void DownloaderBackgrounder::Launch(Data request) {
    // The job outlives this call, so it shares ownership of the request; Transfer may also change
    // the resume offset in it.
    auto shared = std::make_shared<Data>(std::move(request));
    // Stored before the job is sent; afterwards it could overwrite a state the worker has already
    // set.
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
    // The lock is taken and released at once, purely to wait for the running job. Calling this
    // with `wait` from within a job would deadlock.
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
        const std::filesystem::path part = PartialFilePath(path);
        // From Transfer, kStateDownloading means that all bytes arrived and may be verified. A
        // stopped or failed transfer skips both steps below and leaves the partial file in place.
        std::int32_t state = Transfer(*request, part);
        CSingleton<CLog>::GetInstance()->Info(kCategory, "Download complete (", part, ")");
        if (state == kStateDownloading) state = Verify(*request, part);
        if (state == kStateVerified) state = publish(part, path);
        // Stored last: whoever reads kStateVerified finds the file already under its final name.
        state_.store(state);
    } catch (const std::exception& error) {
        CSingleton<CLog>::GetInstance()->Error(kCategory, "Error while downloading ", LoggedUrl(request->url),
                                               " to ", path, " : ", LoggedText(error.what(), request->url));
        state_.store(kStateFailed);
    }
    // Drops a stop request that came after the last chunk check; left in the queue, it would stop
    // the next download after its first chunk.
    TakeStopRequest();
}

std::int32_t DownloaderBackgrounder::Transfer(Data& request, const std::filesystem::path& part) {
    auto log = [] { return CSingleton<CLog>::GetInstance(); };
    if (request.size > kMaxInstallerBytes) {
        log()->Error(kCategory, "The declared size of ", LoggedUrl(request.url), " (", request.size,
                     ") is larger than any installer");
        return kStateFailed;
    }
    // A partial file of another size than the one given is not trusted, nor
    // a link at its name, whatever it leads to.
    std::error_code error;
    const bool link = std::filesystem::is_symlink(part, error);
    // With an offset of 4000 and a partial file of 3000 bytes, the download starts again from 0.
    if (link || request.resumeOffset != fileSize(part)) request.resumeOffset = 0;
    // Shows the kept part before the server answers: 2500 of 10000 bytes give 0.25. Without a
    // declared size the bar starts at 0.
    progress_.store(request.size > 0 && request.resumeOffset >= 0
                        ? std::min(1.0, double(request.resumeOffset) / double(request.size))
                        : 0.0);

    request_.SetRangeStart(request.resumeOffset);
    request_.Request(request.url);
    expectedTotal_ = request_.ExpectedSize();
    // Nothing on disk is touched for an address refused or not answered.
    if (!request_.IsAccepted())
        return request_.Status() == HttpRequest::kStatusNoResponse ? kStateStopped : kStateFailed;
    // The description's size, else the cap, bounds what is written.
    const std::int64_t limit = request.size > 0 ? request.size : kMaxInstallerBytes;
    // Checked before the partial file is opened, so an oversized answer leaves earlier bytes
    // untouched.
    if (expectedTotal_ > limit) {
        log()->Error(kCategory, "The server announces ", expectedTotal_, " bytes for ",
                     LoggedUrl(request.url), " while ", limit, " at most are expected");
        request_.Abandon();
        return kStateFailed;
    }
    // The bytes kept are appended to; the whole file from the server, or a
    // new start, writes the partial file anew.
    const bool append = request.resumeOffset > 0 && request_.RangeStart() == request.resumeOffset;
    const int fd = openPartialFile(part, append);
    if (fd < 0) throw std::runtime_error("cannot open the file for writing");
    // The buffer takes over the descriptor and closes it on each way out, exceptions included.
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::out | std::ios::binary);
    std::ostream file(&buffer);

    std::int32_t state = kStateDownloading;
    progress_.store(request_.Progress());
    while (request_.HasMore()) {
        // No bytes although more were due counts as an interruption, which can be resumed, unless
        // the final status below says the transfer is broken.
        if (request_.ReadChunk(file) == 0) {
            state = kStateStopped;
            break;
        }
        if (!file) throw std::runtime_error("cannot write the file");
        progress_.store(request_.Progress());
        currentSize_ = request_.Written();
        // The chunk is already written when this is checked, so the file may exceed the limit for
        // a moment.
        if (currentSize_ > limit) {
            log()->Error(kCategory, "The server sends more than the ", limit, " bytes expected for ",
                         LoggedUrl(request.url));
            request_.Abandon();
            // Flushed before the cut, or buffered bytes written later would lengthen the file
            // again. With a limit of 1000 and 1200 bytes received, 1000 remain.
            file.flush();
            (void)::ftruncate(fd, off_t(limit));  // no byte past the size held stays
            return kStateFailed;
        }
        if (TakeStopRequest() || closing_.load()) {
            state = kStateStopped;
            break;
        }
    }
    // Verify reads the file by its name, so buffered bytes must be on their way to it first; a
    // full disk may show up only here.
    if (!file.flush()) throw std::runtime_error("cannot write the file");
    // The request's final status overrides the loop's result, so a transfer that merely ran out of
    // data is not passed on to Verify.
    if (request_.Status() == HttpRequest::kStatusResumable) state = kStateStopped;
    if (request_.Status() == HttpRequest::kStatusBroken) state = kStateFailed;
    return state;
}

// A failed check does not return early, so a wrong size and a wrong digest are both logged. Once
// result is kStateFailed, no later check sets it back.
std::int32_t DownloaderBackgrounder::Verify(const Data& request, const std::filesystem::path& path) {
    auto log = [] { return CSingleton<CLog>::GetInstance(); };
    std::int32_t result = kStateVerified;
    // Measured on disk, so it covers resumed bytes as well as those just received.
    currentSize_ = fileSize(path);
    if (expectedTotal_ > 0) {
        if (currentSize_ != expectedTotal_) {
            log()->Error(kCategory, "The size of ", path, " is ", currentSize_, " while ", expectedTotal_,
                         " is expected");
            result = kStateFailed;
        }
    } else {
        // An absent announced size is logged without failing the file; the description's size and
        // the digest decide instead.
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
        // Cleared before the new digest is computed, so Checksum() does not return an earlier
        // file's digest in the meantime.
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
    // Computed outside the lock, so that Checksum() need not wait while a large file is read.
    std::string checksum = FileChecksum(path);
    log()->Debug(kCategory, "Checksum : '", checksum, "'. Expected: '", request.checksum, "'");
    // Compared as exact text, so a difference in letter case counts as a mismatch.
    if (checksum != request.checksum) {
        log()->Error(kCategory, "Bad checksum for ", path);
        result = kStateFailed;
    }
    std::lock_guard<std::mutex> lock(checksumMutex_);
    // The digest is kept even when it does not match, so that a caller can see what was computed.
    checksum_ = std::move(checksum);
    return result;
}

}  // namespace Corvane::UpdateManager
