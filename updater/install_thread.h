#pragma once

// The thread that runs installers one after the other and waits for each to
// end. The message thread queues installers and takes them back once run;
// each way is a ring with one producer and one consumer, so neither side
// takes a lock and the window keeps running while an installer does.

#include "log/singleton.h"

#include <boost/lockfree/spsc_queue.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace Corvane::UpdateManager {

class Installer;

class InstallThread : public ostinar::CSingleton<InstallThread> {
public:
    InstallThread();
    // Waits for a running installer to end; installers still waiting are
    // not run.
    ~InstallThread() override;

    // True when the program at `path` ran and ended with exit code 0.
    static bool RunInstaller(const std::string& path, bool silent);

    // False when 32 installers are already waiting.
    bool Queue(Installer& installer);
    bool HasCompleted() const { return completed_.read_available() > 0; }
    // The installer whose run ended first, or null.
    Installer* PopCompleted();

private:
    void ThreadLoop();

    using Ring = boost::lockfree::spsc_queue<Installer*, boost::lockfree::capacity<32>>;
    std::atomic<bool> stop_{false};
    Ring waiting_;
    Ring completed_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::thread thread_;
};

// Hands `installer` to the install thread, started on first use; it belongs
// to that thread until PopCompleted gives it back.
void QueueInstall(Installer& installer);

}  // namespace Corvane::UpdateManager
