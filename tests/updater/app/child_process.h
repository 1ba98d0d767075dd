#pragma once

// A program run by a test as its own process: standard input empty,
// standard output collected, and its exit status once it ends (or it is
// killed after a deadline).

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace ostinar::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& command);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Collects the output until the process (and whatever replaced it) ends;
    // its exit status, or -1 when it had to be killed or was ended by a
    // signal.
    int wait(std::chrono::seconds deadline = std::chrono::seconds(60));
    // True while the process runs.
    bool running();
    void kill();

    const std::string& output() const { return output_; }

private:
    // False once nothing came within `timeoutMs` or the pipe ended.
    bool readAvailable(int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    bool ended_ = false;
    std::string output_;
};

}  // namespace ostinar::test
