// Parameter changes told on threads other than the GUI thread wait here until
// the GUI thread collects them: per id the latest value and the latest learn
// state, with one pending bit each. Posting never allocates, locks or touches
// a widget, so the audio thread may post; collecting runs on the GUI thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace ostinar {

class ParameterMailbox {
public:
    // Ids 0..kCapacity - 1: every parameter and control id of the plug-in.
    static constexpr int kCapacity = 2048;

    enum class Kind { Value, LearnState };

    static constexpr bool holds(int id) { return id >= 0 && id < kCapacity; }

    // Ids outside the mailbox are dropped (false).
    bool post(Kind kind, int id, float value);
    // Forgets a pending entry: a change told later on the GUI thread wins.
    void discard(Kind kind, int id);
    // Hands every pending entry of `kind` to `deliver(id, value)` in id order
    // and clears it; entries posted meanwhile wait for the next call.
    template <typename Deliver>
    void collect(Kind kind, Deliver&& deliver);

private:
    static constexpr int kWordBits = 64;
    static constexpr int kWords = kCapacity / kWordBits;

    struct Slots {
        std::array<std::atomic<float>, kCapacity> values{};
        std::array<std::atomic<uint64_t>, kWords> pending{};
    };
    Slots& slots(Kind kind) { return kind == Kind::Value ? valueSlots : learnSlots; }

    Slots valueSlots;
    Slots learnSlots;
};

template <typename Deliver>
void ParameterMailbox::collect(Kind kind, Deliver&& deliver) {
    Slots& s = slots(kind);
    for (int word = 0; word < kWords; ++word) {
        uint64_t bits = s.pending[static_cast<std::size_t>(word)].exchange(0, std::memory_order_acquire);
        while (bits != 0) {
            const int bit = __builtin_ctzll(bits);
            bits &= bits - 1;
            const int id = word * kWordBits + bit;
            deliver(id, s.values[static_cast<std::size_t>(id)].load(std::memory_order_relaxed));
        }
    }
}

}  // namespace ostinar
