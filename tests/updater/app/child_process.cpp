/*
 * Spawns a program with its standard output on a pipe, gathers what it writes and reaps it once.
 * wait() alternates between draining the pipe and polling for the exit, so a program that writes
 * more than the pipe holds is not blocked on a full pipe. ended_ means the pid has been reaped, by
 * wait() or running(); from then on it is neither signalled nor waited for, since the system may
 * reuse it.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace ostinar::test {

ChildProcess::ChildProcess(const std::vector<std::string>& command) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the program; only the copy made on descriptor 1
    // survives the exec.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // argv[0] is taken as a path, with no PATH search, so the command needs at least one word.
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    out_ = pipeEnds[0];
    if (spawned != 0) {
        ::close(out_);
        throw std::runtime_error("cannot start " + command.front());
    }
}

ChildProcess::~ChildProcess() {
    if (!ended_) {
        kill();
        wait();
    }
    if (out_ >= 0) ::close(out_);
}

bool ChildProcess::readAvailable(int timeoutMs) {
    if (out_ < 0) return false;
    pollfd fd{out_, POLLIN, 0};
    if (::poll(&fd, 1, timeoutMs) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(out_, buffer, sizeof buffer);
    if (got > 0) {
        output_.append(buffer, std::size_t(got));
        return true;
    }
    ::close(out_);
    out_ = -1;
    return false;
}

int ChildProcess::wait(std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!ended_) {
        readAvailable(20);
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (std::chrono::steady_clock::now() > end) {
            // This only sends the signal: the loop goes on until waitpid reaps the process, and
            // the status is then -1.
            kill();
        }
    }
    // What it wrote last; a descendant that kept the pipe open is not waited for.
    while (readAvailable(200)) {}
    return status_;
}

bool ChildProcess::running() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

void ChildProcess::kill() {
    if (!ended_) ::kill(pid_, SIGKILL);
}

}  // namespace ostinar::test
