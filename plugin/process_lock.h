#pragma once
// The process lock: held by preset selection while the program record and the
// engine are rebuilt; the audio callbacks write silence while it is held and
// never wait for it.
//
// Exclusion works both ways without the audio thread ever waiting: the render
// raises its in-render flag and then looks at the holder count; a taker raises
// the count and then waits for the flag to drop. Both sides use sequentially
// consistent operations, so at least one of them sees the other: either the
// render backs out and writes silence, or the taker waits until the block that
// was already under way has finished.

#include <atomic>
#include <thread>

namespace ostinar {

class ProcessLockImpl {
public:
    bool isProcessLocked() const noexcept { return processLockCount.load() != 0; }
    int processLockHolders() const noexcept { return processLockCount.load(); }

    // The audio side. True: render, then call endRender. False: the lock is
    // held, write silence and do not call endRender.
    bool tryBeginRender() noexcept {
        renderInProgress.store(true);
        if (processLockCount.load() != 0) {
            renderInProgress.store(false);
            return false;
        }
        return true;
    }
    void endRender() noexcept { renderInProgress.store(false); }

protected:
    friend class ProcessLockGuard;
    std::atomic<int> processLockCount{0};
    std::atomic<bool> renderInProgress{false};
};

// Holds the process lock for its scope; holders nest and only count up and
// down. Every taker returns only once no render is running, so nothing it
// changes meets a block half done. Never taken on the audio thread inside a
// render.
class ProcessLockGuard {
public:
    explicit ProcessLockGuard(ProcessLockImpl& owner) : lock_(owner) {
        lock_.processLockCount.fetch_add(1);
        while (lock_.renderInProgress.load()) std::this_thread::yield();
    }
    ~ProcessLockGuard() { lock_.processLockCount.fetch_sub(1); }
    ProcessLockGuard(const ProcessLockGuard&) = delete;
    ProcessLockGuard& operator=(const ProcessLockGuard&) = delete;

private:
    ProcessLockImpl& lock_;
};

// The render side as a scope: rendering() tells whether the block may render.
class ProcessRenderScope {
public:
    explicit ProcessRenderScope(ProcessLockImpl& owner) : lock_(owner), rendering_(owner.tryBeginRender()) {}
    ~ProcessRenderScope() {
        if (rendering_) lock_.endRender();
    }
    bool rendering() const noexcept { return rendering_; }
    ProcessRenderScope(const ProcessRenderScope&) = delete;
    ProcessRenderScope& operator=(const ProcessRenderScope&) = delete;

private:
    ProcessLockImpl& lock_;
    bool rendering_;
};

}  // namespace ostinar
