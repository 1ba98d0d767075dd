/*
 * Runs a small HTTP or HTTPS server on the loopback address, whose answers, including broken ones,
 * are scripted per target. One thread accepts connections and starts a thread for each, which
 * reads request heads in turn, records them and answers from a copy of the matching Route. The
 * routes, the request record and the connection tables are shared between these threads and the
 * test, and are guarded by mutex_. A serving thread posts its id when it ends, and the accept
 * thread joins it later. The destructor stops accepting first, then shuts down the open sockets
 * and joins what is left.
 */
#include "local_server.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/SocketAddress.h>
#include <Poco/Net/StreamSocket.h>
#include <Poco/Timespan.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace ostinar::test {

namespace {

using Poco::Net::StreamSocket;

// Checked before each receive of up to 4096 bytes, so a head may pass this limit by one buffer
// before it is given up.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// An idle kept-alive connection runs into this after 20 seconds; the receive then throws, and
// serve ends the connection.
const Poco::Timespan kReceiveTimeout(20, 0);
// 20 ms: how long the accept loop may wait before it looks at stopping_ again and joins ended
// threads.
const Poco::Timespan kAcceptPoll(0, 20'000);

struct IncomingRequest {
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
};

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Header lines are split at the line feed, so a carriage return can be left at the end: "
// bytes=5-\r" becomes "bytes=5-".
std::string trimmed(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

void sendAll(StreamSocket& socket, const char* data, std::size_t size) {
    while (size > 0) {
        // sendBytes may take only part of the data, so the rest is offered again until nothing is
        // left.
        const int sent = socket.sendBytes(data, int(size));
        if (sent <= 0) throw std::runtime_error("send failed");
        data += sent;
        size -= std::size_t(sent);
    }
}

// Reads the next request head; nothing when the peer closed or sent junk.
std::optional<IncomingRequest> readRequest(StreamSocket& socket, std::string& pending) {
    std::size_t end;
    while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
        if (pending.size() > kMaxHeadBytes) return std::nullopt;
        char buffer[4096];
        const int n = socket.receiveBytes(buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        pending.append(buffer, std::size_t(n));
        // A TLS hello or other bytes that cannot start a request line.
        if (!std::isupper(static_cast<unsigned char>(pending[0]))) return std::nullopt;
    }
    std::istringstream head(pending.substr(0, end));
    // Bytes after the blank line stay in pending for the next call, as one receive may bring the
    // start of a further request. No request body is read, so the server suits only requests
    // without one.
    pending.erase(0, end + 4);
    IncomingRequest request;
    std::string line;
    std::getline(head, line);
    std::istringstream requestLine(line);
    std::string method;
    // The method is read only to get past it; a target is answered the same way whatever the
    // method.
    requestLine >> method >> request.target;
    while (std::getline(head, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // A header given twice keeps its last value.
        request.headers[lowered(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
    }
    return request;
}

// The name must be given in lower case, as readRequest stores it. A missing header reads as an
// empty string.
std::string header(const IncomingRequest& request, const std::string& name) {
    auto found = request.headers.find(name);
    return found == request.headers.end() ? std::string() : found->second;
}

std::string reasonFor(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        default:
            return "Status";
    }
}

// The header lines come without their line ends, which are added here together with the closing
// blank line.
std::string responseHead(int status, const std::vector<std::string>& headers, bool close) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reasonFor(status) + "\r\n";
    for (const std::string& line : headers) head += line + "\r\n";
    head += close ? "Connection: close\r\n\r\n" : "Connection: Keep-Alive\r\n\r\n";
    return head;
}

// A short page with its length: the answer to anything but a resource.
void sendPage(StreamSocket& socket, int status, std::vector<std::string> headers, const std::string& page) {
    headers.push_back("Content-Length: " + std::to_string(page.size()));
    const std::string reply = responseHead(status, headers, false) + page;
    sendAll(socket, reply.data(), reply.size());
}

// The first byte asked for by "bytes=<n>-", when the request has one.
std::optional<std::int64_t> rangeStartOf(const std::string& range) {
    const std::string prefix = "bytes=";
    if (range.rfind(prefix, 0) != 0 || range.back() != '-') return std::nullopt;
    // stoll stops at the final dash, so "bytes=500-" gives 500.
    return std::stoll(range.substr(prefix.size()));
}

}  // namespace

LocalServer::LocalServer() {
    // Port 0 lets the system pick a free port, so several servers can run side by side; start
    // reads back which one it was.
    start(std::make_unique<Poco::Net::ServerSocket>(Poco::Net::SocketAddress("127.0.0.1", 0)));
}

LocalServer::LocalServer(const TlsFiles& tls) : tls_(true) {
    // The key is loaded without a passphrase callback of its own, and clients are not asked for a
    // certificate.
    Poco::Net::Context::Ptr context(new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, tls.privateKey,
                                                           tls.certificate, "",
                                                           Poco::Net::Context::VERIFY_NONE));
    start(std::make_unique<Poco::Net::SecureServerSocket>(Poco::Net::SocketAddress("127.0.0.1", 0), 64,
                                                          context));
}

LocalServer::~LocalServer() {
    stopping_.store(true);
    // Joined before the table is touched, so no connection can be added to open_ while the others
    // are taken down.
    acceptThread_.join();
    std::map<int, Connection> open;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [id, connection] : open_) {
            try {
                // Wakes a thread waiting in a receive, which would otherwise hold up the join
                // until its timeout. A socket that is already closed may throw, which does not
                // matter here.
                connection.socket->shutdown();
            } catch (...) {}
        }
        // The joins happen on a local table with the lock released: a serving thread needs mutex_
        // to report its end, so joining under the lock would deadlock.
        open.swap(open_);
    }
    for (auto& [id, connection] : open) connection.thread.join();
}

void LocalServer::start(std::unique_ptr<Poco::Net::ServerSocket> socket) {
    listener_ = std::move(socket);
    port_ = listener_->address().port();
    // Started last, since the loop uses listener_ from its first pass. The socket is already
    // listening by then, so a client can connect as soon as the constructor returns.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

std::string LocalServer::url(const std::string& target) const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + target;
}

void LocalServer::route(const std::string& target, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces an earlier route for the target, with its remaining drops. An answer already under
    // way goes on with its own copy.
    routes_[target] = std::move(route);
}

std::vector<RecordedRequest> LocalServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

int LocalServer::connections() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

void LocalServer::acceptLoop() {
    while (!stopping_.load()) {
        joinFinished();
        try {
            if (!listener_->poll(kAcceptPoll, Poco::Net::Socket::SELECT_READ)) continue;
            StreamSocket socket = listener_->acceptConnection();
            socket.setReceiveTimeout(kReceiveTimeout);
            std::lock_guard<std::mutex> lock(mutex_);
            // Ids count up from 1, so requests recorded with the same id came over the same
            // connection.
            const int id = ++accepted_;
            // The thread reports its end under the lock, so it is in the table before it can.
            Connection& connection = open_[id];
            connection.socket = std::make_unique<StreamSocket>(socket);
            connection.thread = std::thread([this, socket, id] { serve(socket, id); });
        } catch (...) {
            // A failed accept (or TLS handshake) ends only that connection.
        }
    }
}

void LocalServer::joinFinished() {
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int id : finished_) {
            auto found = open_.find(id);
            // Posting the id is the last thing serve does, so the joins below wait only for a
            // thread that is about to end.
            ended.push_back(std::move(found->second.thread));
            open_.erase(found);
        }
        finished_.clear();
    }
    for (std::thread& thread : ended) thread.join();
}

void LocalServer::serve(StreamSocket socket, int connection) {
    try {
        std::string pending;
        while (!stopping_.load()) {
            const std::optional<IncomingRequest> request = readRequest(socket, pending);
            if (!request) break;
            Route route;
            bool known = false;
            bool dropNow = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back({request->target, header(*request, "range"),
                                     header(*request, "authorization"), connection});
                auto found = routes_.find(request->target);
                if (found != routes_.end()) {
                    known = true;
                    dropNow = found->second.dropAfter && found->second.drops > 0;
                    // The count goes down in the shared route, not the copy, so it holds across
                    // connections: with drops at 1, the first request is cut off and the next one
                    // is served whole.
                    if (dropNow) --found->second.drops;
                    route = found->second;
                }
            }
            if (known && route.raw) {
                // Raw bytes go out exactly as given, with no head added, and the connection ends
                // after them.
                sendAll(socket, route.raw->data(), route.raw->size());
                break;
            }
            if (!known) {
                sendPage(socket, 404, {}, "no such resource");
                continue;
            }
            if (!route.basicAuth.empty() && header(*request, "authorization") != route.basicAuth) {
                sendPage(socket, 401, {"WWW-Authenticate: Basic realm=\"test\""}, "credentials needed");
                continue;
            }
            if (route.status != 0) {
                std::vector<std::string> headers;
                if (!route.contentRange.empty()) headers.push_back("Content-Range: " + route.contentRange);
                sendPage(socket, route.status, headers, route.body);
                continue;
            }

            std::string resource = route.body;
            // The xor with a nonzero value always changes the byte and keeps the length. The index
            // counts from the start of the whole body, not of the range asked for.
            if (route.corruptAt && *route.corruptAt < resource.size()) resource[*route.corruptAt] ^= 0x5A;
            const auto size = std::int64_t(resource.size());
            int status = 200;
            std::int64_t from = 0;
            const std::optional<std::int64_t> asked = rangeStartOf(header(*request, "range"));
            if (asked && !route.ignoreRange) {
                // A start equal to the size is already past the last byte: for 10 bytes, 9 is the
                // highest start that gets a 206.
                if (*asked >= size) {
                    sendPage(socket, 416, {"Content-Range: bytes */" + std::to_string(size)}, "");
                    continue;
                }
                status = 206;
                from = *asked;
            }
            // Overrides the start worked out above, even when no range was asked for, so a test
            // can have the server answer with a range other than the requested one.
            if (route.rangeFrom) {
                status = 206;
                from = *route.rangeFrom;
            }
            const std::string payload = resource.substr(std::size_t(from));
            // In the first three cases the body does not end where a Content-Length says, or there
            // is none, so only closing the connection tells the client that it is over.
            const bool close = route.extraLength > 0 || route.noLength || dropNow ||
                               lowered(header(*request, "connection")) == "close";
            std::vector<std::string> headers;
            if (!route.noLength)
                headers.push_back("Content-Length: " +
                                  std::to_string(std::int64_t(payload.size()) + route.extraLength));
            // With a body of 10 bytes and "bytes=4-", this says "bytes 4-9/10" and the payload is
            // 6 bytes.
            if (status == 206)
                headers.push_back("Content-Range: bytes " + std::to_string(from) + "-" +
                                  std::to_string(size - 1) + "/" + std::to_string(size));
            const std::string head = responseHead(status, headers, close);
            sendAll(socket, head.data(), head.size());
            // The head above still announces the full payload: with 1000 bytes and dropAfter at
            // 300, the client is promised 1000 and gets 300.
            const std::size_t limit = dropNow ? std::min(*route.dropAfter, payload.size()) : payload.size();
            for (std::size_t sent = 0; sent < limit && !stopping_.load();) {
                // chunkBytes must be above 0 for the loop to advance. The pause falls between
                // chunks, not after the last.
                const std::size_t n = std::min(route.chunkBytes, limit - sent);
                sendAll(socket, payload.data() + sent, n);
                sent += n;
                if (route.pause.count() > 0 && sent < limit) std::this_thread::sleep_for(route.pause);
            }
            if (close) break;
        }
        socket.shutdown();
    } catch (...) {
        // The peer went away or refused the handshake: this connection ends.
    }
    try {
        socket.close();
    } catch (...) {}
    std::lock_guard<std::mutex> lock(mutex_);
    // Must stay the last step, after the socket is closed, because joinFinished joins the thread
    // of each id it finds here.
    finished_.push_back(connection);
}

TlsFiles makeTestCertificate(const std::string& folder, const std::string& name) {
    TlsFiles files{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
        "/CN=localhost"
        " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
        files.privateKey + "' -out '" + files.certificate + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
    return files;
}

}  // namespace ostinar::test
