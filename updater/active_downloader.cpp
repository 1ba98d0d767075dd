/*
 * Runs posted callables on one thread, fed through a queue under a mutex. Send appends and wakes
 * the thread; ThreadLoop sleeps until the queue has something. Stopping is itself a message, so it
 * takes its turn behind earlier ones.
 */
#include "updater/active_downloader.h"

#include "log/clog.h"

namespace Corvane::UpdateManager {

std::unique_ptr<ActiveDownloader> ActiveDownloader::Create(const std::string& name) {
    std::unique_ptr<ActiveDownloader> worker(new ActiveDownloader(name));
    // The raw pointer stays valid because the destructor joins the thread before the members go.
    worker->thread_ = std::thread([raw = worker.get()] { raw->ThreadLoop(); });
    return worker;
}

ActiveDownloader::ActiveDownloader(std::string name) : name_(std::move(name)) {}

ActiveDownloader::~ActiveDownloader() {
    Send([this] { done_ = true; });
    if (thread_.joinable()) thread_.join();
}

void ActiveDownloader::Send(Message message) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        queue_.push_back(std::move(message));
    }
    queueReady_.notify_one();
}

void ActiveDownloader::ThreadLoop() {
    using ostinar::CLog;
    using ostinar::CSingleton;
    CSingleton<CLog>::GetInstance()->Debug("download", "ActiveDownloader Start Thread", name_);
    while (!done_) {
        Message message;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueReady_.wait(lock, [this] { return !queue_.empty(); });
            message = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, so a message may call Send itself.
        message();
    }
    CSingleton<CLog>::GetInstance()->Debug("download", "ActiveDownloader Exit Thread", name_);
}

}  // namespace Corvane::UpdateManager
