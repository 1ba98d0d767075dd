#pragma once
// Changes the audio thread made while a writer held the writers' lock (or while the engine's queue
// was full), kept until the next holder of that lock sends them: parameters by id (the record
// already holds their values, so a parameter parked twice is sent once) and events (notes,
// aftertouch, the sustain pedal, transport triggers) in the order they came.
//
// The audio thread is the one producer; the consumer is whoever holds the writers' lock, so one
// consumer at a time. Fixed arrays: parking never allocates and never waits.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/module_message.h"
#include "plugin/params/parameter_ids.h"

namespace ostinar {

class AudioParking {
public:
    // More events than a host hands over in one callback; a parked event waits at most until the
    // writer that holds the lock lets it go.
    static constexpr std::size_t kEventCapacity = 256;

    struct Event {
        ModuleCode code{};
        ModuleMessage message;
    };

    // ---- The audio thread ----
    void parkParameter(ParameterId id) noexcept {
        parameters_[wordOf(id)].fetch_or(bitOf(id), std::memory_order_release);
    }
    // Writes the event's cells with fill(ModuleMessage&) into a cleared message. False when full:
    // the event is lost.
    template <class Fill>
    bool parkEvent(ModuleCode code, Fill&& fill) noexcept {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= kEventCapacity) return false;
        Event& e = events_[tail % kEventCapacity];
        e.code = code;
        e.message = ModuleMessage{};
        fill(e.message);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // ---- The holder of the writers' lock ----
    bool empty() const noexcept {
        for (const auto& w : parameters_)
            if (w.load(std::memory_order_relaxed) != 0) return false;
        return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
    }
    // Hands every parked parameter to send(ParameterId); one that send refuses (returns false)
    // stays parked.
    template <class Send>
    void sendParameters(Send&& send) {
        for (std::size_t w = 0; w < parameters_.size(); ++w) {
            uint64_t bits = parameters_[w].exchange(0, std::memory_order_acquire);
            while (bits != 0) {
                const int bit = __builtin_ctzll(bits);
                bits &= bits - 1;
                const auto id = static_cast<ParameterId>(w * 64 + static_cast<std::size_t>(bit));
                if (!send(id)) parkParameter(id);
            }
        }
    }
    // Hands the parked events, oldest first, to send(const Event&) until it refuses one (returns
    // false), which stays parked with those behind it. True when none is left.
    template <class Send>
    bool sendEvents(Send&& send) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        for (; head != tail; ++head) {
            if (!send(events_[head % kEventCapacity])) break;
            head_.store(head + 1, std::memory_order_release);
        }
        return head == tail;
    }

private:
    static std::size_t wordOf(ParameterId id) { return static_cast<std::size_t>(id) / 64; }
    static uint64_t bitOf(ParameterId id) { return uint64_t{1} << (static_cast<unsigned>(id) % 64); }

    std::array<std::atomic<uint64_t>, (kStoredParameterCount + 63) / 64> parameters_{};
    std::array<Event, kEventCapacity> events_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace ostinar
