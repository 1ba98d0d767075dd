/*
 * Fetches one resource at a time with HTTP GET over a Poco session that is kept while scheme, host
 * and port stay the same. Request sends the request, turns the response head into status and sizes
 * and leaves a pointer to the body stream. HasMore then decides whether the body goes on or how it
 * ended, and ReadChunk moves the bytes and updates the counts. Fail and EndBody clear the stream
 * pointer, after which HasMore returns false.
 */
#include "updater/http_request.h"

#include "log/clog.h"
#include "updater/response_head.h"
#include "updater/url_text.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPBasicCredentials.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPCredentials.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Timespan.h>
#include <Poco/URI.h>

#include <limits>
#include <sstream>

namespace Corvane {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "web";

}  // namespace

HttpRequest::HttpRequest(TlsSettings tls) : tls_(std::move(tls)) {}

// Defined here because the header only forward-declares the session type, which unique_ptr must
// see whole to delete.
HttpRequest::~HttpRequest() = default;

// The range start is not reset here: it carries over from the last request, so a caller that wants
// the whole of another resource must set it to 0 first.
void HttpRequest::Request(const std::string& url) {
    status_ = kStatusRequested;
    progress_.store(0.0);
    received_ = 0;
    accepted_ = false;
    response_ = nullptr;
    bodyLength_ = -1;
    const std::string full = WithDefaultScheme(url);
    try {
        const Poco::URI uri(full);
        CSingleton<CLog>::GetInstance()->Debug(kCategory, "Request URI: ", LoggedUrl(full));
        const std::string& scheme = uri.getScheme();
        if (scheme != "http" && scheme != "https") return Fail(full, "Unsupported scheme \"" + scheme + "\"");
        if (!uri.getUserInfo().empty() && scheme != "https")
            return Fail(full, "Credentials are sent only over https");
        Connect(scheme, uri.getHost(), uri.getPort());

        std::string target = uri.getPathAndQuery();
        if (target.empty()) target = "/";
        Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, target,
                                       Poco::Net::HTTPMessage::HTTP_1_1);
        if (!uri.getUserInfo().empty()) {
            std::string user;
            std::string password;
            Poco::Net::HTTPCredentials::extractCredentials(uri, user, password);
            Poco::Net::HTTPBasicCredentials(user, password).authenticate(request);
            CSingleton<CLog>::GetInstance()->Debug(kCategory, "Authenticate with ", user);
        }
        // Read once, so that the header sent and the comparison with the answer use the same
        // offset. An offset of 1000 asks for "bytes=1000-", which runs to the end; 0 sends no
        // header.
        const std::int64_t rangeStart = rangeStart_.load();
        if (rangeStart > 0) request.set("Range", "bytes=" + std::to_string(rangeStart) + "-");

        connection_->sendRequest(request);
        Poco::Net::HTTPResponse response;
        std::istream& body = connection_->receiveResponse(response);
        // Set as soon as a head has arrived: if the caller never reads this body, the next Connect
        // sees the mark and drops the connection.
        bodyPending_ = true;
        if (body.fail() || body.bad()) return Fail(full, "No response");
        if (CSingleton<CLog>::GetInstance()->IsEnabled(kCategory, ostinar::kLogDebug)) {
            std::ostringstream head;
            response.write(head);
            CSingleton<CLog>::GetInstance()->Debug(kCategory, "Response Header: ", head.str());
        }

        const ResponseHead head = ReadResponseHead(response, rangeStart);
        // The length on the wire is kept apart from contentLength_: it tells whether the body was
        // cut short and whether the connection is drained, while the other gives the expected
        // size.
        bodyLength_ = response.has(Poco::Net::HTTPMessage::CONTENT_LENGTH) ? head.contentLength : -1;
        if (head.httpStatus == Poco::Net::HTTPResponse::HTTP_REQUESTED_RANGE_NOT_SATISFIABLE)
            bodyLength_ = -1;  // the error page's length is no measure of the resource
        contentLength_.store(head.contentLength);
        // When bytes from 1000 on were asked for and the whole came, the start falls back to 0, or
        // the expected size would be 1000 too high. The caller must check RangeStart before it
        // appends.
        if (head.rangeStart != rangeStart) {
            CSingleton<CLog>::GetInstance()->Info(kCategory, "The server sent the whole of ", LoggedUrl(full),
                                                  " instead of the bytes from ", rangeStart, " on");
            rangeStart_.store(head.rangeStart);
        }
        if (!head.error.empty()) CSingleton<CLog>::GetInstance()->Error(kCategory, head.error);
        if (head.badTotal) status_ = kStatusBroken;
        accepted_ = head.accepted;
        // Set for refused responses too, so HasMore can be true for an error page; IsAccepted has
        // to be asked first.
        response_ = &body;
        UpdateProgress();
    } catch (const Poco::Exception& error) {
        Fail(full, error.displayText());
    } catch (const std::exception& error) {
        Fail(full, error.what());
    }
}

bool HttpRequest::HasMore() {
    if (response_ == nullptr) return false;
    if (response_->eof()) {
        // A body that ends before the length its head announced was cut
        // short: what arrived can be resumed, it is not the whole.
        if (bodyLength_ >= 0 && received_ < bodyLength_)
            EndBody(written_.load() >= ExpectedSize() ? kStatusBroken : kStatusResumable, false);
        else
            EndBody(kStatusFinished, true);
        return false;
    }
    // received_ counts this response alone, so it is compared with the content length and not with
    // the expected size, which includes the range start.
    if (received_ >= contentLength_.load()) {
        EndBody(kStatusFinished, true);
        return false;
    }
    if (response_->good()) return true;
    // With a start of 400 and a length of 600, 1000 bytes are expected: a failure at 750 written
    // can be resumed, one at 1000 cannot.
    EndBody(written_.load() >= ExpectedSize() ? kStatusBroken : kStatusResumable, false);
    return false;
}

std::int64_t HttpRequest::ReadChunk(std::ostream& out) {
    if (response_ == nullptr) return 0;
    response_->read(buffer_.data(), std::streamsize(buffer_.size()));
    // A short last read sets eof and fail together; gcount still tells how many bytes arrived.
    const std::int64_t n = response_->gcount();
    if (n > 0) {
        out.write(buffer_.data(), std::streamsize(n));
        written_.store(std::int64_t(out.tellp()));
        UpdateProgress();
        received_ += n;
    }
    if (response_->bad() && connection_) connection_->reset();
    return n;
}

void HttpRequest::Abandon() { EndBody(kStatusBroken, false); }

void HttpRequest::Connect(const std::string& scheme, const std::string& host, std::uint16_t port) {
    if (connection_ && connectionScheme_ == scheme && connection_->getHost() == host &&
        connection_->getPort() == port) {
        // Unread bytes of the last response would be taken for the next one.
        if (bodyPending_) connection_->reset();
        bodyPending_ = false;
        return;
    }
    if (connection_) connection_->reset();
    if (scheme == "https") {
        if (!context_) context_ = MakeClientContext(tls_);
        connection_ = std::make_unique<Poco::Net::HTTPSClientSession>(host, port, context_);
    } else {
        connection_ = std::make_unique<Poco::Net::HTTPClientSession>(host, port);
    }
    connection_->setTimeout(Poco::Timespan(kTimeoutSeconds, 0));
    connection_->setKeepAlive(true);
    connectionScheme_ = scheme;
    bodyPending_ = false;
}

// Closing the connection discards whatever the failed exchange left on it, so the pending mark can
// go. With the stream pointer null, HasMore leaves the status alone.
void HttpRequest::Fail(const std::string& url, const std::string& what) {
    CSingleton<CLog>::GetInstance()->Error(kCategory, "Error connecting to ", LoggedUrl(url), ": ",
                                           LoggedText(what, url));
    accepted_ = false;
    response_ = nullptr;
    bodyPending_ = false;
    if (connection_) connection_->reset();
    status_ = kStatusNoResponse;
}

void HttpRequest::EndBody(std::int32_t status, bool keepConnection) {
    status_ = status;
    response_ = nullptr;
    // With a length of 500 and 500 received, the connection is drained and can serve the next
    // request. Without a length the mark stays even after a normal end, and Connect drops the
    // connection.
    if (bodyLength_ >= 0 && received_ >= bodyLength_) bodyPending_ = false;
    if (!keepConnection) {
        bodyPending_ = false;
        if (connection_) connection_->reset();
    }
}

std::int64_t HttpRequest::ExpectedSize() const {
    const std::int64_t length = contentLength_.load();
    std::int64_t sum = 0;
    // A sum overflows only when both parts have the same sign, so the sign of the length tells
    // which limit was passed.
    if (__builtin_add_overflow(rangeStart_.load(), length, &sum))
        return length > 0 ? std::numeric_limits<std::int64_t>::max()
                          : std::numeric_limits<std::int64_t>::min();
    return sum;
}

void HttpRequest::UpdateProgress() {
    // Nothing is known of a transfer without an expected size.
    const std::int64_t expected = ExpectedSize();
    progress_.store(expected > 0 ? double(written_.load()) / double(expected) : 0.0);
}

}  // namespace Corvane
