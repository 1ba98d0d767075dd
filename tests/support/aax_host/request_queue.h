#pragma once

// A bounded queue of parameter requests (changes, touches and releases)
// that any thread may post to
// without waiting (the audio thread included) and one host thread drains.
// Each slot carries a sequence number: a poster claims a position with one
// atomic step and publishes its slot by advancing that slot's sequence, so
// no poster ever blocks another or the drainer. A full queue drops the
// request and counts it.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ostinar::test {

enum class RequestKind { Value, Touch, Release };

struct ParameterRequest {
    char id[32];
    double value;  // of a Value request
    RequestKind kind;
};

template <std::size_t Capacity>
class RequestQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity is a power of two");

public:
    RequestQueue() {
        for (std::size_t i = 0; i < Capacity; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
    }

    bool post(const char* id, double value, RequestKind kind = RequestKind::Value) {
        std::size_t position = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Slot& slot = slots_[position & (Capacity - 1)];
            const std::size_t sequence = slot.sequence.load(std::memory_order_acquire);
            const auto difference =
                static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
            if (difference == 0) {
                if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                    std::strncpy(slot.request.id, id, sizeof slot.request.id - 1);
                    slot.request.id[sizeof slot.request.id - 1] = 0;
                    slot.request.value = value;
                    slot.request.kind = kind;
                    slot.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (difference < 0) {
                dropped_.fetch_add(1, std::memory_order_relaxed);
                return false;
            } else {
                position = tail_.load(std::memory_order_relaxed);
            }
        }
    }

    // One drainer only.
    bool take(ParameterRequest& out) {
        Slot& slot = slots_[head_ & (Capacity - 1)];
        if (slot.sequence.load(std::memory_order_acquire) != head_ + 1) return false;
        out = slot.request;
        slot.sequence.store(head_ + Capacity, std::memory_order_release);
        ++head_;
        return true;
    }

    std::size_t dropped() const { return dropped_.load(); }

private:
    struct Slot {
        std::atomic<std::size_t> sequence;
        ParameterRequest request;
    };
    std::array<Slot, Capacity> slots_;
    std::atomic<std::size_t> tail_{0};
    std::size_t head_ = 0;
    std::atomic<std::size_t> dropped_{0};
};

}  // namespace ostinar::test
