#pragma once

// A virtual X server (Xvfb) of the test's own, on a display number it picks
// itself, for tests that end the server while a client uses it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace ostinar::test {

class VirtualXServer {
public:
    // `xvfb` is the server program's path; display() is empty when it did
    // not start.
    explicit VirtualXServer(const char* xvfb) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            ::execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1400x24",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        if (pid < 0) {
            ::close(ready[0]);
            return;
        }
        // The server writes its display number once it takes clients.
        std::string number;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(ready[0]);
        if (!number.empty()) name = ":" + number;
    }
    ~VirtualXServer() { stop(); }
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    // The DISPLAY value that names it.
    const std::string& display() const { return name; }
    // Ends the server and waits until it is gone.
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
    std::string name;
};

}  // namespace ostinar::test
