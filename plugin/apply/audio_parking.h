#pragma once
// Changes the audio thread made while a writer held the writers' lock (or while the engine's queue
// was full), kept until the next holder of that lock sends them, in the order they were parked:
// parameters by id (the record already holds their values, so a parameter parked twice is sent
// once, at the place of its latest change) and events (notes, aftertouch, the sustain pedal,
// transport triggers) with their cells. A pitch bend parked after a note thus reaches the engine
// after it, and no change ever reaches it ahead of an event parked before that change (a bend parked
// before and after a note is sent once, after the note, with its latest value).
//
// The audio thread is the one producer; the consumer is whoever holds the writers' lock, so one
// consumer at a time. Fixed arrays: parking never allocates and never waits. A parameter is never
// lost: when the order has no room left to move a parameter parked again, it keeps its earlier
// place; an event is lost only when kEventCapacity events are parked already.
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
        std::atomic<uint32_t>& place = placeOf_[static_cast<std::size_t>(id)];
        uint32_t current = place.load(std::memory_order_acquire);
        for (;;) {
            const std::size_t tail = tail_.load(std::memory_order_relaxed);
            const bool room = roomToMove(usedSlots(tail));
            if (current != kNoPlace && (!room || current == placeNumber(tail - 1))) {
                // Kept where it is (already the latest, or no room to move); the exchange orders the
                // value just stored before the consumer's taking of that place, so it sends the new
                // value.
                if (place.compare_exchange_weak(current, current, std::memory_order_acq_rel)) return;
                continue;
            }
            order_[tail % kOrderCapacity] = static_cast<uint16_t>(id);
            // An earlier place, if the consumer has not taken it meanwhile, is left behind and skipped.
            if (place.compare_exchange_weak(current, placeNumber(tail), std::memory_order_acq_rel)) {
                tail_.store(tail + 1, std::memory_order_release);
                return;
            }
        }
    }
    // Writes the event's cells with fill(ModuleMessage&) into a cleared message. False when full:
    // the event is lost.
    template <class Fill>
    bool parkEvent(ModuleCode code, Fill&& fill) noexcept {
        const std::size_t eventTail = eventTail_.load(std::memory_order_relaxed);
        if (eventTail - eventHead_.load(std::memory_order_acquire) >= kEventCapacity) return false;
        Event& e = events_[eventTail % kEventCapacity];
        e.code = code;
        e.message = ModuleMessage{};
        fill(e.message);
        eventTail_.store(eventTail + 1, std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        (void)usedSlots(tail);  // a parked event always has a slot
        order_[tail % kOrderCapacity] = kEventEntry;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // ---- The holder of the writers' lock ----
    bool empty() const noexcept {
        return head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_acquire);
    }
    // Hands what is parked, oldest first, to sendParameter(ParameterId) or sendEvent(const Event&)
    // until one refuses (returns false): that one stays parked with those behind it. True when none
    // is left.
    template <class SendParameter, class SendEvent>
    bool send(SendParameter&& sendParameter, SendEvent&& sendEvent) {
        std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        for (; head != tail; ++head) {
            const uint16_t entry = order_[head % kOrderCapacity];
            if (entry == kEventEntry) {
                const std::size_t eventHead = eventHead_.load(std::memory_order_relaxed);
                if (!sendEvent(static_cast<const Event&>(events_[eventHead % kEventCapacity]))) break;
                eventHead_.store(eventHead + 1, std::memory_order_release);
            } else if (!sendParameterAt(head, static_cast<ParameterId>(entry), sendParameter)) {
                break;
            }
            head_.store(head + 1, std::memory_order_release);
        }
        return head == tail;
    }

private:
    static constexpr uint16_t kEventEntry = 0xFFFF;
    static constexpr uint32_t kNoPlace = 0;
    // Every parameter and event parked at once, a slot in use by the consumer, and room for
    // parameters moved to a later place (their earlier places wait, skipped, until the consumer
    // passes them).
    static constexpr std::size_t kLiveEntries = kEventCapacity + kStoredParameterCount + 1;
    static constexpr std::size_t kOrderCapacity = 4096;
    static_assert(kOrderCapacity > 2 * kLiveEntries);
    static_assert(kStoredParameterCount < kEventEntry);

    // Places are numbered from 1 (0 is none); they wrap far beyond what the ring can hold at once.
    static uint32_t placeNumber(std::size_t index) { return static_cast<uint32_t>(index % 0x7FFFFFFF) + 1; }

    // The slots in use. Its reading of the head also orders the consumer's last reading of the slot
    // at the tail before the audio thread writes it.
    std::size_t usedSlots(std::size_t tail) const noexcept {
        return tail - head_.load(std::memory_order_acquire);
    }
    // Moving a parameter leaves a dead slot behind: allowed only while every parameter and event
    // that could still be parked would find room after it, so a new one always finds a slot.
    static bool roomToMove(std::size_t used) noexcept { return used + 1 + kLiveEntries <= kOrderCapacity; }

    template <class SendParameter>
    bool sendParameterAt(std::size_t index, ParameterId id, SendParameter& sendParameter) {
        std::atomic<uint32_t>& place = placeOf_[static_cast<std::size_t>(id)];
        uint32_t here = placeNumber(index);
        // Taken before sending, so a change parked meanwhile gets a place of its own. A place the
        // parameter has moved on from is skipped.
        if (!place.compare_exchange_strong(here, kNoPlace, std::memory_order_acq_rel)) return true;
        if (sendParameter(id)) return true;
        uint32_t none = kNoPlace;
        // Refused: it keeps this place, unless parked again meanwhile (then the later place sends it).
        place.compare_exchange_strong(none, placeNumber(index), std::memory_order_acq_rel);
        return false;
    }

    std::array<uint16_t, kOrderCapacity> order_{};
    std::array<std::atomic<uint32_t>, kStoredParameterCount> placeOf_{};
    std::array<Event, kEventCapacity> events_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::size_t> eventHead_{0};
    alignas(64) std::atomic<std::size_t> eventTail_{0};
};

}  // namespace ostinar
