#pragma once

// Real processes for the tests of one library shared between hosts: each
// actor is a forked child that makes its own store when told and then runs
// its steps one by one, each when the parent says so, so a test lays down
// the exact interleaving of two processes' changes.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace ostinar::test {

inline constexpr unsigned kChildSeconds = 120;

class ActorProcess {
public:
    // Each step runs in the child and answers true when it did what it should.
    using Step = std::function<bool()>;

    explicit ActorProcess(std::vector<Step> steps) {
        int down[2];
        int up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            // A child stuck on a lock another thread of the parent held at
            // the fork dies instead of hanging the suite.
            ::alarm(kChildSeconds);
            ::close(down[1]);
            ::close(up[0]);
            int failures = 0;
            for (const Step& step : steps) {
                char go = 0;
                if (::read(down[0], &go, 1) != 1) ::_exit(100);
                const char ok = step() ? 1 : 0;
                failures += ok ? 0 : 1;
                if (::write(up[1], &ok, 1) != 1) ::_exit(101);
            }
            ::_exit(failures);
        }
        ::close(down[0]);
        ::close(up[1]);
        toChild_ = down[1];
        fromChild_ = up[0];
    }
    ~ActorProcess() { finish(); }
    ActorProcess(const ActorProcess&) = delete;
    ActorProcess& operator=(const ActorProcess&) = delete;

    // Lets the next step start; done waits for its answer.
    void start() {
        const char go = 1;
        if (::write(toChild_, &go, 1) != 1) throw std::runtime_error("child gone");
    }
    bool done() {
        char ok = 0;
        return ::read(fromChild_, &ok, 1) == 1 && ok == 1;
    }
    bool step() {
        start();
        return done();
    }
    // The child's exit status: the number of steps that failed.
    int finish() {
        if (pid_ <= 0) return status_;
        ::close(toChild_);
        ::close(fromChild_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 200;
        return status_;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int status_ = 0;
};

// Runs body in n children started at once (they wait for each other at a
// gate before body) and answers how many of them failed.
inline int runAtOnce(int n, const std::function<bool()>& body) {
    int gate[2];
    if (::pipe(gate) != 0) return n;
    std::vector<pid_t> children;
    for (int i = 0; i < n; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(kChildSeconds);
            ::close(gate[1]);
            char byte = 0;
            // Every child is let go by the parent's closing of the gate.
            while (::read(gate[0], &byte, 1) > 0) {}
            ::_exit(body() ? 0 : 1);
        }
        if (pid > 0) children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    int failed = n - int(children.size());
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
    }
    return failed;
}

}  // namespace ostinar::test
