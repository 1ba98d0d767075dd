#pragma once

// The test side of the preloaded file-call shim (support/fault_shim): arms it
// for one folder while a FaultPoint lives. Programs made with
// ostinar_fault_test_binary run under it through ctest.

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace ostinar::test {

inline constexpr int kKilledStatus = 77;

class FaultShim {
public:
    // False when the program was not started with the shim preloaded.
    static bool loaded() { return arm() != nullptr && disarm() != nullptr; }

    using ArmFn = void (*)(const char*, long, int, int);
    using DisarmFn = long (*)();
    static ArmFn arm() { return reinterpret_cast<ArmFn>(::dlsym(RTLD_DEFAULT, "ostinar_fault_arm")); }
    static DisarmFn disarm() {
        return reinterpret_cast<DisarmFn>(::dlsym(RTLD_DEFAULT, "ostinar_fault_disarm"));
    }
    using RefuseFlockFn = void (*)(int, int);
    static RefuseFlockFn refuseFlock() {
        return reinterpret_cast<RefuseFlockFn>(::dlsym(RTLD_DEFAULT, "ostinar_fault_refuse_flock"));
    }
};

// While it lives, the step-th file call under folder ends the process with
// kKilledStatus (error 0) or fails with error; steps() counts the calls so far.
class FaultPoint {
public:
    FaultPoint(const std::filesystem::path& folder, long step, int error) {
        FaultShim::arm()(folder.c_str(), step, error, kKilledStatus);
    }
    ~FaultPoint() { disarmed(); }
    FaultPoint(const FaultPoint&) = delete;
    FaultPoint& operator=(const FaultPoint&) = delete;

    // Disarms now; the steps counted.
    long disarmed() {
        if (!armed_) return steps_;
        armed_ = false;
        steps_ = FaultShim::disarm()();
        return steps_;
    }

private:
    bool armed_ = true;
    long steps_ = 0;
};

// While it lives, every flock under folder fails with error (only those on
// folders when foldersOnly), as on a file system without such locks; every
// other call passes.
class RefusedFlock {
public:
    RefusedFlock(const std::filesystem::path& folder, int error, bool foldersOnly) : steps_(folder, 0, 0) {
        FaultShim::refuseFlock()(error, foldersOnly ? 1 : 0);
    }

private:
    FaultPoint steps_;  // armed at a step that never comes
};

// Runs work in a forked child; its exit status (kKilledStatus when a kill
// ended it, 0 when work ran to its end and answered true, 1 when it answered
// false), or -1 when it ended otherwise.
inline int inChild(const std::function<bool()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ostinar::test
