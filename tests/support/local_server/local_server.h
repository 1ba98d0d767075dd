#pragma once

// A small HTTP/1.1 server inside the test process, on 127.0.0.1 and a port
// the system picks, that answers from a table of routes and records every
// request it reads. A route serves a body by the usual rules ("Range"
// honoured with 206, 416 "bytes */<size>" past the end, keep-alive) unless
// one of its faults says otherwise. With a certificate and key it speaks
// TLS instead.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Poco::Net {
class ServerSocket;
class StreamSocket;
}  // namespace Poco::Net

namespace ostinar::test {

struct Route {
    std::string body{};
    // A fixed answer: this status with `body` as its page, "Content-Range"
    // when `contentRange` is set, whatever was asked.
    int status = 0;
    std::string contentRange{};
    bool ignoreRange = false;                 // 200 with the whole body to a range request
    std::optional<std::int64_t> rangeFrom{};  // 206 from this offset, whatever was asked
    std::optional<std::size_t> dropAfter{};   // close after this many body bytes...
    int drops = 1;                            // ...for this many requests
    std::int64_t extraLength = 0;             // "Content-Length" above the body, then close
    bool noLength = false;                    // no "Content-Length": the body, then close
    std::optional<std::size_t> corruptAt{};   // this byte of the resource sent altered
    std::size_t chunkBytes = 8192;            // body bytes per write
    std::chrono::milliseconds pause{0};       // between writes
    std::string basicAuth{};                  // required "Authorization" value, when not empty
    std::optional<std::string> raw{};         // sent as it stands in place of a reply, then close
};

struct RecordedRequest {
    std::string target;
    std::string range;          // empty when the request had none
    std::string authorization;  // empty when the request had none
    int connection = 0;         // which accepted connection carried it, from 1
};

struct TlsFiles {
    std::string certificate;
    std::string privateKey;
};

class LocalServer {
public:
    LocalServer();
    explicit LocalServer(const TlsFiles& tls);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" + target ("https://" with TLS).
    std::string url(const std::string& target) const;

    void route(const std::string& target, Route route);
    std::vector<RecordedRequest> requests() const;
    int connections() const;

private:
    // A connection being served: its socket (shut down when the server stops) and its thread.
    struct Connection {
        std::unique_ptr<Poco::Net::StreamSocket> socket;
        std::thread thread;
    };

    void start(std::unique_ptr<Poco::Net::ServerSocket> socket);
    void acceptLoop();
    void serve(Poco::Net::StreamSocket socket, int connection);
    void joinFinished();

    std::unique_ptr<Poco::Net::ServerSocket> listener_;
    std::uint16_t port_ = 0;
    bool tls_ = false;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;  // guards the members below
    std::map<std::string, Route> routes_;
    std::vector<RecordedRequest> requests_;
    int accepted_ = 0;
    // Connections still open, and those whose thread has ended but is not joined yet: a
    // long-lived server (a fuzzing run makes a connection per input) keeps no thread, stack or
    // socket for a connection that is over.
    std::map<int, Connection> open_;
    std::vector<int> finished_;
};

// Writes a certificate for 127.0.0.1 and localhost and its key into
// `folder` with the openssl command.
TlsFiles makeTestCertificate(const std::string& folder, const std::string& name);

}  // namespace ostinar::test
