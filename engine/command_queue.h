#pragma once
// The queue between the writers and the render: a bounded single-producer, single-consumer ring of
// engine commands. Each command carries its own copy of the message it was built in, so the writer
// may build the next one at once. Slots are allocated once, with the queue; pushing and draining
// never allocate and never wait.
//
// One producer and one consumer at a time, whichever threads they are: the writers' lock hands the
// producer side from thread to thread, and the render gate hands the consumer side between the
// render and a writer that holds the render off. Both hand-overs order the index updates below.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/module_message.h"

namespace ostinar {

struct EngineCommand {
    enum class Kind : int32_t { Dispatch, Connect, Unplug };
    Kind kind = Kind::Dispatch;
    ModuleCode code{};
    int32_t out = 0;  // Connect
    int32_t in = 0;   // Connect, Unplug
    ModuleMessage message;

    static EngineCommand dispatch(const ModuleMessage& m, ModuleCode c) {
        EngineCommand e;
        e.code = c;
        e.message = m;
        return e;
    }
    static EngineCommand connect(int32_t out, int32_t in) {
        EngineCommand e;
        e.kind = Kind::Connect;
        e.out = out;
        e.in = in;
        return e;
    }
    static EngineCommand unplug(int32_t in) {
        EngineCommand e;
        e.kind = Kind::Unplug;
        e.in = in;
        return e;
    }
};

class CommandQueue {
public:
    // Room for a host's burst of automation within one audio period; a whole program re-sent while
    // the render runs waits for a few blocks.
    static constexpr std::size_t kCapacity = 1024;

    CommandQueue() : slots_(std::make_unique<EngineCommand[]>(kCapacity)) {}
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Producer side. False when the queue is full (nothing is written).
    bool tryPush(const EngineCommand& command) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= kCapacity) return false;
        slots_[tail % kCapacity] = command;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side: hands every queued command, oldest first, to apply(EngineCommand&). Commands
    // pushed meanwhile wait for the next drain. Returns how many were applied.
    template <class Apply>
    std::size_t drain(Apply&& apply) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        for (std::size_t i = head; i != tail; ++i) {
            apply(slots_[i % kCapacity]);
            head_.store(i + 1, std::memory_order_release);
        }
        return tail - head;
    }

    bool empty() const noexcept {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    std::unique_ptr<EngineCommand[]> slots_;
    alignas(64) std::atomic<std::size_t> head_{0};  // next slot to apply
    alignas(64) std::atomic<std::size_t> tail_{0};  // next slot to fill
};

}  // namespace ostinar
