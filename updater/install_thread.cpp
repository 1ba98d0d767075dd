/*
 * Runs queued installers in turn on one background thread. Queue pushes a pointer onto the waiting
 * ring and wakes the loop, which calls Installer::Run and passes the pointer on to the completed
 * ring for PopCompleted. Because each ring takes one producer and one consumer, Queue must be
 * called from a single thread, and so must PopCompleted.
 */
#include "updater/install_thread.h"

#include "log/clog.h"
#include "platform/system/process.h"
#include "updater/installer.h"

#include <chrono>
#include <vector>

namespace Corvane::UpdateManager {

namespace {

using ostinar::CLog;
using ostinar::CSingleton;

constexpr const char* kCategory = "install";
constexpr std::chrono::milliseconds kPollInterval{500};

}  // namespace

// thread_ is declared last, so the rings, the mutex and the condition exist before the loop starts
// to use them.
InstallThread::InstallThread() : thread_([this] { ThreadLoop(); }) {}

InstallThread::~InstallThread() {
    {
        // Taken so that the flag cannot change between the loop's check and its wait; the wake-up
        // would be lost and the join held up for as much as 500 ms.
        std::lock_guard<std::mutex> lock(wakeMutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool InstallThread::RunInstaller(const std::string& path, bool silent) {
    CSingleton<CLog>::GetInstance()->Info(kCategory, "Open", silent ? " silent" : "", " installer ", path);
    const std::vector<std::string> arguments =
        silent ? std::vector<std::string>{"/SILENT"} : std::vector<std::string>{};
    return ostinar::runAndWait(path, arguments) == 0;
}

bool InstallThread::Queue(Installer& installer) {
    if (!waiting_.push(&installer)) return false;
    wake_.notify_all();
    return true;
}

Installer* InstallThread::PopCompleted() {
    Installer* installer = nullptr;
    return completed_.pop(installer) ? installer : nullptr;
}

void InstallThread::ThreadLoop() {
    CSingleton<CLog>::GetInstance()->Info(kCategory, "Start install thread");
    while (!stop_.load()) {
        Installer* installer = nullptr;
        while (!stop_.load() && waiting_.pop(installer)) {
            installer->Run();
            completed_.push(installer);
        }
        // Queue wakes the thread at once; the interval only bounds how long
        // a wake-up that comes between the check and the wait can delay it.
        std::unique_lock<std::mutex> lock(wakeMutex_);
        wake_.wait_for(lock, kPollInterval, [this] { return stop_.load() || waiting_.read_available() > 0; });
    }
}

// A full ring leaves only a warning: the installer's status does not change, and this call brings
// nothing to PopCompleted.
void QueueInstall(Installer& installer) {
    if (!CSingleton<InstallThread>::GetInstance()->Queue(installer))
        CSingleton<CLog>::GetInstance()->Warning(
            kCategory, "Too many installers waiting; not queued: ", installer.Path().string());
}

}  // namespace Corvane::UpdateManager
