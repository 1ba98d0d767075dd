#pragma once

// HTTP GET client of the updater: one persistent connection (kept between
// requests to the same scheme, host and port), optional byte-range resume
// and progress accounting that another thread may read while a transfer
// runs.
//
// Calling order: SetRangeStart (optional), Request, then, when IsAccepted,
// ReadChunk while HasMore, then Status. Nothing throws for a failure: it
// shows in Status and IsAccepted.
//
// Addresses without a scheme are plain HTTP. "https" addresses are checked
// against trusted certificates. Credentials in an address's user
// information are sent only over TLS: a plain HTTP address that carries
// them is refused before anything is sent. Log lines (category "web") never
// hold a password.

#include "updater/tls_context.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace Poco::Net {
class HTTPClientSession;
}

namespace Corvane {

class HttpRequest {
public:
    static constexpr std::size_t kChunkBytes = 8192;
    static constexpr long kTimeoutSeconds = 10;

    // Outcomes of the current request.
    enum : std::int32_t {
        kStatusRequested = 0,   // head read, body not finished
        kStatusFinished = 1,    // the whole body was read
        kStatusBroken = 3,      // the body failed once the expected size was written; or a bad 416 total
        kStatusResumable = 4,   // the body ended before the expected size: resume from Written
        kStatusNoResponse = 5,  // nothing usable came back (or the request was refused before sending)
    };

    explicit HttpRequest(TlsSettings tls = {});
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void Request(const std::string& url);
    bool HasMore();
    // Reads at most kChunkBytes body bytes and appends them to `out`.
    std::int64_t ReadChunk(std::ostream& out);
    // Gives up the rest of the current body (one the caller refuses to take
    // whole): the connection is closed, so none of it is taken for the next
    // response, and the status becomes kStatusBroken.
    void Abandon();

    void SetRangeStart(std::int64_t offset) { rangeStart_.store(offset); }
    // The first byte of the current body in the resource: the range start
    // asked for, or 0 once a server answered a range request with the whole
    // resource.
    std::int64_t RangeStart() const { return rangeStart_.load(); }
    std::int64_t ContentLength() const { return contentLength_.load(); }
    // Range start + content length, held to the 64-bit range: both may come
    // from the server.
    std::int64_t ExpectedSize() const;

    std::int32_t Status() const { return status_; }
    bool IsAccepted() const { return accepted_; }
    double Progress() const { return progress_.load(); }
    std::int64_t Written() const { return written_.load(); }

private:
    void Connect(const std::string& scheme, const std::string& host, std::uint16_t port);
    void Fail(const std::string& url, const std::string& what);
    void EndBody(std::int32_t status, bool keepConnection);
    void UpdateProgress();

    TlsSettings tls_;
    std::unique_ptr<Poco::Net::HTTPClientSession> connection_;
    std::string connectionScheme_;
    Poco::Net::Context::Ptr context_;  // made with the first "https" connection
    std::istream* response_ = nullptr;
    std::int64_t bodyLength_ = -1;  // the response's own "Content-Length", -1 when none
    bool bodyPending_ = false;      // the last response left unread bytes on the connection
    std::array<char, kChunkBytes> buffer_{};
    std::int64_t received_ = 0;
    std::atomic<double> progress_{0.0};
    std::atomic<std::int64_t> written_{0};
    std::int32_t status_ = kStatusRequested;
    bool accepted_ = false;
    std::atomic<std::int64_t> contentLength_{0};
    std::atomic<std::int64_t> rangeStart_{0};
};

}  // namespace Corvane
