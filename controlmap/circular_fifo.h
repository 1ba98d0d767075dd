#pragma once
// A ring for one producer thread and one consumer thread that never blocks
// and never allocates: Capacity + 1 slots, so "full" and "empty" differ
// without a count (it holds at most Capacity items). Each index is written by
// one side only; a slot is written before the new write index is published
// and copied out before the new read index is, both with release ordering,
// and each side reads the other's index with acquire ordering.

#include <array>
#include <atomic>
#include <cstddef>

namespace ostinar {

template <class T, std::size_t Capacity>
class CircularFifo {
public:
    static constexpr std::size_t kSlots = Capacity + 1;

    explicit CircularFifo(const T& empty = T{}) { slots_.fill(empty); }
    CircularFifo(const CircularFifo& other) : slots_{} { *this = other; }
    // Takes the other ring's pending items and indices. Only the pending slots
    // are read, so the other ring's producer may go on pushing meanwhile.
    CircularFifo& operator=(const CircularFifo& other) {
        if (this == &other) return *this;
        const std::size_t read = other.read_.load(std::memory_order_acquire);
        const std::size_t write = other.write_.load(std::memory_order_acquire);
        for (std::size_t i = read; i != write; i = (i + 1) % kSlots) slots_[i] = other.slots_[i];
        write_.store(write, std::memory_order_release);
        read_.store(read, std::memory_order_release);
        return *this;
    }
    virtual ~CircularFifo() = default;

    // Producer side. False, dropping the item, when the ring is full.
    bool push(const T& item) {
        const std::size_t write = write_.load(std::memory_order_relaxed);
        const std::size_t next = (write + 1) % kSlots;
        if (next == read_.load(std::memory_order_acquire)) return false;
        slots_[write] = item;
        write_.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side. False when the ring is empty.
    bool pop(T& item) {
        const std::size_t read = read_.load(std::memory_order_relaxed);
        if (read == write_.load(std::memory_order_acquire)) return false;
        item = slots_[read];
        read_.store((read + 1) % kSlots, std::memory_order_release);
        return true;
    }

    bool isEmpty() const {
        return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
    }

private:
    std::array<T, kSlots> slots_;
    std::atomic<std::size_t> write_{0};
    std::atomic<std::size_t> read_{0};
};

}  // namespace ostinar
