#pragma once
// Carries MIDI program changes and bank selects off the audio thread. Loading
// a preset reads its file and rebuilds the whole sound, which the audio thread
// must never wait for: processEvents only records what was asked and wakes
// this thread, which does the work (with the render held off, so the audio
// callbacks write silence meanwhile). Bank selects travel the same way, so
// they stay in order with the program changes that follow them and never
// touch the preset position while a load moves it.
//
// Requests wait in a small ring written by the audio thread only and read by
// this thread only; when it is full the newest request is dropped.
//
// The thread is started off the audio thread (the plug-in starts it when the
// host switches it on) and stopped before the plug-in object goes away. A
// request made before the start is served once the thread runs.
//
// A whole state the host restores afterwards (its chunk) supersedes every
// request made before it: voidEarlierRequests marks them, and `serve` asks
// currentRequestVoid once it holds the exclusion the restore holds too, so a
// request is either served whole before the restore or not at all.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace ostinar {

class ProgramChangeWorker {
public:
    enum class Kind : uint32_t { Program = 0, BankSelect = 1, BankSelectLsb = 2 };
    // `serve` runs on the worker thread with each request, in arrival order.
    using Serve = std::function<void(Kind kind, int value)>;
    static constexpr std::size_t kRingSize = 32;

    ProgramChangeWorker() = default;
    ~ProgramChangeWorker() { stop(); }
    ProgramChangeWorker(const ProgramChangeWorker&) = delete;
    ProgramChangeWorker& operator=(const ProgramChangeWorker&) = delete;

    // Starts the thread once; later calls do nothing. Not on the audio thread.
    void start(Serve serve);
    // Stops and joins the thread; requests not yet served are dropped.
    void stop();
    bool isRunning() const { return running_.load(); }

    // From the audio thread: no allocation, no lock, at most one wake-up call.
    // Values are MIDI data bytes (0..127).
    void request(Kind kind, int value) noexcept;
    // True from a request until it has been served.
    bool isBusy() const noexcept { return head_.load() != tail_.load() || serving_.load(); }
    // Waits until every request made so far has been served. Only where waiting
    // is allowed: never while a render is under way.
    void waitUntilIdle() const noexcept;
    // Any thread: every request made so far is void. Never waits.
    void voidEarlierRequests() noexcept { voidBelow_.store(head_.load()); }
    // Inside `serve`: the request being served was made before the latest
    // voidEarlierRequests, and must change nothing.
    bool currentRequestVoid() const noexcept {
        return static_cast<int32_t>(servingNumber_ - voidBelow_.load()) < 0;
    }

private:
    void run();

    Serve serve_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> serving_{false};
    std::array<std::atomic<uint32_t>, kRingSize> ring_{};
    std::atomic<uint32_t> head_{0};  // next slot the audio thread writes
    std::atomic<uint32_t> tail_{0};  // next slot the worker reads
    std::atomic<uint32_t> wakeups_{0};
    // Requests numbered (by their place in the ring's count) below this are void.
    std::atomic<uint32_t> voidBelow_{0};
    uint32_t servingNumber_ = 0;  // the worker thread's own
};

}  // namespace ostinar
