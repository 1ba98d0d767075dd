/*
 * Carries log lines from many threads to standard output through one ring buffer per thread and a
 * single writer. PushMessage finds or claims the caller's slot, copies the line in and publishes
 * the new byte count; Flush, run by the writer, copies the pending bytes to a scratch area and
 * prints them. Lines that cannot be stored are printed directly by the caller. Starting and
 * stopping the writer are serialised by one mutex, and printing by another.
 */
#include "log/log_buffers.h"

#include "log/path_helpers.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace ostinar {

namespace {

// One area more than there are slots: the extra one is the scratch area that Flush uses.
constexpr std::size_t kBlockBytes = std::size_t(CLogBuffers::kSlotCount + 1) * CLogBuffers::kSlotBytes;
constexpr std::string_view kOverrunWarning = " [WRITE] Writing too fast, no time to read ! Msg: ";
constexpr std::string_view kTooManyThreadsWarning =
    "WARNING : TOO MANY THREADS ARE WORKING TOGETHER- LOG CAN BE CORRUPTED.";

}  // namespace

CLogBuffers::CLogBuffers() : modulePath_(GetDyLibFullPath()), block_(new char[kBlockBytes]()) {}

CLogBuffers::~CLogBuffers() { StopThread(); }

LogSlot* CLogBuffers::OwnSlot() {
    const std::thread::id me = std::this_thread::get_id();
    for (LogSlot& slot : slots_) {
        if (slot.inUse.load(std::memory_order_acquire)) {
            // A slot just claimed may still hold the default id, which no running thread has, so
            // other threads pass over it.
            if (slot.owner.load(std::memory_order_acquire) == me) return &slot;
            continue;
        }
        // Slots are claimed in order and never given back, so the caller's own
        // slot, if it has one, lies before the first free slot.
        if (!slot.inUse.exchange(true, std::memory_order_acq_rel)) {
            slot.owner.store(me, std::memory_order_release);
            return &slot;
        }
    }
    return nullptr;
}

void CLogBuffers::PushMessage(const char* text, std::int32_t length) {
    if (IsDormant()) return;
    StartThread();
    // A negative length counts as zero, since the cast to size_t would otherwise make it huge.
    const std::string_view line(text, std::size_t(std::max<std::int32_t>(length, 0)));
    LogSlot* slot = OwnSlot();
    if (slot == nullptr) {
        // The line already ends with a newline, so an empty line follows it.
        WriteLine({kTooManyThreadsWarning, "\n", line});
        return;
    }
    // Acquire: a thread that took over the id of an ended owner sees its count.
    const std::uint64_t written = slot->written.load(std::memory_order_acquire);
    const std::uint64_t pending = written - slot->flushed.load(std::memory_order_acquire);
    // With 9950 bytes pending, a 50-byte line fills the slot exactly and is stored, while a
    // 51-byte line is printed at once.
    if (pending + line.size() > std::uint64_t(kSlotBytes)) {
        // Storing it would overwrite text the writer has not copied yet.
        WriteLine({kOverrunWarning, line});
        return;
    }
    char* area = block_.get() + std::ptrdiff_t(slot - slots_) * kSlotBytes;
    const std::size_t offset = std::size_t(written % kSlotBytes);
    // A line may wrap round the end of the area. At offset 9990, a 40-byte line puts 10 bytes at
    // the end and 30 at the start; without a wrap the second copy has length 0.
    const std::size_t first = std::min(line.size(), std::size_t(kSlotBytes) - offset);
    std::memcpy(area + offset, line.data(), first);
    std::memcpy(area, line.data() + first, line.size() - first);
    // Published after both copies, so a writer that sees the new count also sees the bytes.
    slot->written.store(written + line.size(), std::memory_order_release);
}

// Uses the one scratch area without a lock, so two calls must not overlap: the writer thread runs
// it, and StopThread does so only after that thread has ended.
void CLogBuffers::Flush() {
    char* scratch = block_.get() + std::ptrdiff_t(kSlotCount) * kSlotBytes;
    for (int i = 0; i < kSlotCount; ++i) {
        LogSlot& slot = slots_[i];
        if (!slot.inUse.load(std::memory_order_acquire)) continue;
        const std::uint64_t written = slot.written.load(std::memory_order_acquire);
        const std::uint64_t flushed = slot.flushed.load(std::memory_order_relaxed);
        if (written == flushed) continue;
        const char* area = block_.get() + std::ptrdiff_t(i) * kSlotBytes;
        const std::size_t length = std::size_t(written - flushed);
        const std::size_t offset = std::size_t(flushed % kSlotBytes);
        const std::size_t first = std::min(length, std::size_t(kSlotBytes) - offset);
        std::memcpy(scratch, area + offset, first);
        std::memcpy(scratch + first, area, length - first);
        // The text is in scratch by now, so the owner can reuse the room while the slower printing
        // goes on.
        slot.flushed.store(written, std::memory_order_release);
        WriteText(std::string_view(scratch, length));
    }
}

void CLogBuffers::ThreadLoop() {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    while (!stop_) {
        // Released during the copy so that StopThread can set the flag without waiting for output.
        lock.unlock();
        Flush();
        lock.lock();
        // The predicate is checked before waiting too, so a stop requested during Flush ends the
        // loop without a 200 ms delay.
        wake_.wait_for(lock, kWriterPeriod, [this] { return stop_; });
    }
    lock.unlock();
    Flush();
}

void CLogBuffers::StartThread() {
    if (IsDormant() || running_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(writerMutex_);
    // Checked again under the mutex, because another thread may have started the writer since the
    // first test.
    if (running_.load(std::memory_order_relaxed)) return;
    WriteLine({"LOG - START THREAD ", modulePath_});
    {
        std::lock_guard<std::mutex> wakeLock(wakeMutex_);
        // Must precede the new thread, whose loop would otherwise find the flag still set and end
        // after one pass.
        stop_ = false;
    }
    writer_ = std::async(std::launch::async, [this] { ThreadLoop(); });
    running_.store(true, std::memory_order_release);
}

void CLogBuffers::StopThread() {
    if (!running_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(writerMutex_);
    if (!running_.load(std::memory_order_relaxed)) return;
    WriteLine({"LOG - STOP THREAD asked ", modulePath_});
    {
        std::lock_guard<std::mutex> wakeLock(wakeMutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Waits for the thread to end and rethrows an exception that left ThreadLoop.
    writer_.get();
    // Lines pushed while the writer made its last pass; no writer runs now and
    // none can start while the writer mutex is held, so this thread may copy.
    Flush();
    running_.store(false, std::memory_order_release);
    WriteLine({"LOG FLUSH DONE ", modulePath_});
}

void CLogBuffers::WriteLine(std::initializer_list<std::string_view> pieces) {
    // Held over all the pieces so that other threads' output cannot land between them. The mutex
    // is not recursive, so a caller must not already hold it.
    std::lock_guard<std::mutex> lock(outputMutex_);
    for (std::string_view piece : pieces) std::cout << piece;
    std::cout << '\n' << std::flush;
}

void CLogBuffers::WriteText(std::string_view text) {
    std::lock_guard<std::mutex> lock(outputMutex_);
    std::cout.write(text.data(), std::streamsize(text.size()));
    std::cout.flush();
}

std::streambuf* CLogBuffers::RedirectOutput(std::streambuf* buffer) {
    std::lock_guard<std::mutex> lock(outputMutex_);
    // Sends what is still buffered to the old destination before the switch.
    std::cout.flush();
    return std::cout.rdbuf(buffer);
}

}  // namespace ostinar
