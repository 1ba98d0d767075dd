#include "plugin/program_change_worker.h"

#include <utility>

namespace ostinar {

namespace {
constexpr uint32_t kValueMask = 0xFFFF;
constexpr int kKindShift = 16;
}  // namespace

void ProgramChangeWorker::start(Serve serve) {
    if (running_.load()) return;
    serve_ = std::move(serve);
    stopping_.store(false);
    running_.store(true);
    thread_ = std::thread([this] { run(); });
}

void ProgramChangeWorker::stop() {
    if (!running_.load()) return;
    stopping_.store(true);
    wakeups_.fetch_add(1);
    wakeups_.notify_one();
    if (thread_.joinable()) thread_.join();
    running_.store(false);
}

void ProgramChangeWorker::request(Kind kind, int value) noexcept {
    const uint32_t head = head_.load();
    if (head - tail_.load() >= kRingSize) return;
    ring_[head % kRingSize].store((static_cast<uint32_t>(kind) << kKindShift) |
                                  (static_cast<uint32_t>(value) & kValueMask));
    head_.store(head + 1);
    wakeups_.fetch_add(1);
    wakeups_.notify_one();
}

void ProgramChangeWorker::waitUntilIdle() const noexcept {
    while (running_.load() && isBusy()) std::this_thread::yield();
}

void ProgramChangeWorker::run() {
    uint32_t seen = 0;
    for (;;) {
        // serving_ goes up before a request is taken, so isBusy never reads false
        // while one is about to be served.
        serving_.store(true);
        while (!stopping_.load() && tail_.load() != head_.load()) {
            const uint32_t tail = tail_.load();
            const uint32_t entry = ring_[tail % kRingSize].load();
            tail_.store(tail + 1);
            servingNumber_ = tail;
            serve_(static_cast<Kind>(entry >> kKindShift), static_cast<int>(entry & kValueMask));
        }
        serving_.store(false);
        if (stopping_.load()) return;
        if (tail_.load() != head_.load()) continue;
        wakeups_.wait(seen);
        seen = wakeups_.load();
    }
}

}  // namespace ostinar
