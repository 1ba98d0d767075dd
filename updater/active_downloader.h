#pragma once

// A worker thread that runs the callables posted to it, one after the other,
// first in first out. Destroying it runs what was already posted, then ends
// and joins the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Corvane::UpdateManager {

class ActiveDownloader {
public:
    using Message = std::function<void()>;

    static std::unique_ptr<ActiveDownloader> Create(const std::string& name);
    virtual ~ActiveDownloader();
    ActiveDownloader(const ActiveDownloader&) = delete;
    ActiveDownloader& operator=(const ActiveDownloader&) = delete;

    void Send(Message message);

private:
    explicit ActiveDownloader(std::string name);
    void ThreadLoop();

    std::string name_;
    std::mutex queueMutex_;
    std::condition_variable queueReady_;
    std::deque<Message> queue_;
    bool done_ = false;  // only the thread touches it, from its last message
    std::thread thread_;
};

}  // namespace Corvane::UpdateManager
