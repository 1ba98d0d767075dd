#pragma once

// Per-thread slot buffers and the writer thread of the log engine.
//
// Every thread that logs owns one of 20 ring buffers ("slots") of 10,000
// bytes and appends its lines there without a lock; one writer thread copies
// each slot's pending text to standard output every 200 ms. A slot has one
// producer (its owner) and one consumer (the writer): the producer copies its
// bytes and then publishes its byte count with release ordering; the writer
// reads it with acquire ordering, copies, and then publishes how far it has
// read. The counts only grow, so a full slot is never taken for an empty one.
//
// Everything that reaches standard output (the writer's copies, the warning
// paths on the callers' threads, the engine's notices and a redirection of
// standard output into a file) goes through one output lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>

namespace ostinar {

struct alignas(64) LogSlot {
    std::atomic<std::thread::id> owner{};
    std::atomic<bool> inUse{false};         // set once when claimed, never cleared
    std::atomic<std::uint64_t> written{0};  // bytes ever stored, written by the owner
    std::atomic<std::uint64_t> flushed{0};  // bytes ever copied out, written by the writer
};

class CLogBuffers {
public:
    static constexpr int kSlotCount = 20;
    static constexpr int kSlotBytes = 10000;
    static constexpr std::chrono::milliseconds kWriterPeriod{200};

    CLogBuffers();
    // Buffers that take no line and start no writer: no slot block, no
    // module path, nothing allocated.
    struct Dormant {};
    explicit CLogBuffers(Dormant) {}
    virtual ~CLogBuffers();
    CLogBuffers(const CLogBuffers&) = delete;
    CLogBuffers& operator=(const CLogBuffers&) = delete;

    // Stores one line for the calling thread; starts the writer when it is
    // stopped. A line that does not fit beside the slot's unwritten text, or
    // that comes from a thread beyond the 20th, is printed at once with a
    // warning instead. Dormant buffers drop it.
    void PushMessage(const char* text, std::int32_t length);

    void StartThread();
    // Stops the writer after its last pass and copies out what was pushed
    // while it ended.
    void StopThread();

    const std::string& ModulePath() const { return modulePath_; }
    bool IsDormant() const { return block_ == nullptr; }

protected:
    // Writes the pieces to standard output, then a newline, and flushes.
    void WriteLine(std::initializer_list<std::string_view> pieces);
    // Writes text as it stands (no newline added) and flushes.
    void WriteText(std::string_view text);
    // Points standard output at `buffer`; returns the buffer it had.
    std::streambuf* RedirectOutput(std::streambuf* buffer);

    std::mutex& OutputLock() { return outputMutex_; }

private:
    LogSlot* OwnSlot();
    void Flush();
    void ThreadLoop();

    std::string modulePath_;
    std::mutex writerMutex_;  // serialises StartThread and StopThread
    std::atomic<bool> running_{false};
    std::future<void> writer_;

    std::mutex wakeMutex_;  // with wake_: lets a stop cut the writer's wait short
    std::condition_variable wake_;
    bool stop_ = true;  // under wakeMutex_

    std::mutex outputMutex_;
    std::unique_ptr<char[]> block_;  // 20 slot areas, then the writer's scratch area
    LogSlot slots_[kSlotCount];
};

}  // namespace ostinar
