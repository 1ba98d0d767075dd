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
        // Never ":0": a process with DISPLAY unset or empty falls back to it, so
        // other tests running beside this one would become clients of a server
        // this test ends. Numbers above the ones xvfb-run and the display
        // listener take; one already served makes the server exit at once.
        for (int number = 400 + ::getpid() % 400; number < 1200 && name.empty(); number += 7)
            start(xvfb, number);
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
    // Starts a server on display `number`; it writes the number once it takes
    // clients, and nothing when it could not take the display.
    void start(const char* xvfb, int number) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            const std::string display = ":" + std::to_string(number);
            const std::string fd = std::to_string(ready[1]);
            ::execl(xvfb, xvfb, display.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                    "1280x1400x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        if (child < 0) {
            ::close(ready[0]);
            return;
        }
        std::string written;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n') written += c;
        ::close(ready[0]);
        if (written.empty()) {
            ::kill(child, SIGTERM);
            ::waitpid(child, nullptr, 0);
            return;
        }
        pid = child;
        name = ":" + written;
    }

    pid_t pid = -1;
    std::string name;
};

}  // namespace ostinar::test
