#pragma once

// A display no X server serves: the test listens on the socket an X client
// of display ":N" connects to first (Linux's abstract socket
// "/tmp/.X11-unix/XN", which needs no file), counts every connection and
// closes it once the client's greeting came (closed before, the client's
// write would meet SIGPIPE), so a client that connects sees no server and
// gives up.
// The count is the measurement: a process that opened nothing leaves it 0.

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>

namespace ostinar::test {

class XDisplayListener {
public:
    XDisplayListener() {
        for (int number = 170; number < 400 && socketFd < 0; ++number) {
            const std::string file = "/tmp/.X11-unix/X" + std::to_string(number);
            struct stat info {};
            if (::stat(file.c_str(), &info) == 0) continue;  // a real server's
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) throw std::runtime_error("socket");
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // Abstract: a leading zero byte, then the name without its end.
            file.copy(address.sun_path + 1, sizeof address.sun_path - 2);
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + file.size());
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 16) == 0) {
                socketFd = fd;
                name = ":" + std::to_string(number);
            } else {
                ::close(fd);
            }
        }
        if (socketFd < 0) throw std::runtime_error("no free X display number to listen on");
        acceptor = std::thread([this] {
            while (!stopping.load()) {
                pollfd waiting{socketFd, POLLIN, 0};
                if (::poll(&waiting, 1, 20) <= 0) continue;
                const int client = ::accept4(socketFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) continue;
                connections.fetch_add(1);
                pollfd greeting{client, POLLIN, 0};
                ::poll(&greeting, 1, 2000);
                char bytes[256];
                [[maybe_unused]] const auto ignored = ::read(client, bytes, sizeof bytes);
                ::close(client);
            }
        });
    }
    ~XDisplayListener() {
        stopping.store(true);
        acceptor.join();
        ::close(socketFd);
    }
    XDisplayListener(const XDisplayListener&) = delete;
    XDisplayListener& operator=(const XDisplayListener&) = delete;

    // The DISPLAY value that names it.
    const std::string& display() const { return name; }
    int connectionCount() const { return connections.load(); }

private:
    int socketFd = -1;
    std::string name;
    std::atomic<int> connections{0};
    std::atomic<bool> stopping{false};
    std::thread acceptor;
};

}  // namespace ostinar::test
