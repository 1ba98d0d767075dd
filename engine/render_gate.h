#pragma once
// The engine's threading design, written once here.
//
// One thread owns the engine at a time, and it never takes turns with another by waiting:
//   - The render owns it while it is inside a RenderScope (the plug-in holds one around each audio
//     callback). At the start of every block it renders, it applies the commands queued since the
//     block before (SynthEngine::pull). A render never waits for anything: when the engine is held
//     off, or another render is still in it, it backs out and the callback writes silence.
//   - Every other thread (the host's parameter and program calls, the program-change worker, the
//     editor) is a writer. Writers change the engine only through the command queue
//     (engine/command_queue.h): SynthEngine::post for a command, a cable change or an all-notes-off.
//     Writers are ordered among themselves by the plug-in's one writers' lock (an ordinary mutex, see
//     plugin/apply/parameter_applier.h), so the queue has one producer at a time. The owner's calls
//     that change the engine at once end in WhileStopped (engine/synth_engine.h): never a writer's.
//   - A full queue makes the writer wait for the render's next block, never the render. A render
//     that has stopped coming (the host suspended the plug-in, or never started it) is not waited
//     for: the writer holds the render off with a RenderHold and applies the queue itself. So does
//     a writer on the render's own thread (a host's call between two callbacks: no block can come
//     while it waits, and none of its own is under way, so the hold is taken at once), and so do
//     writers while anyone holds the render off (a preset load, a sample-rate change); a rate
//     change may grow buffers, so it is always applied that way and never reaches the render.
//   - The audio thread never waits on the writers' lock either: it only tries it, and when a writer
//     holds it, parks its own change for the holder (or its own next block) to send.
//   - Read-outs for the editor are published by the owner at the end of every block and after every
//     command it applies directly (engine/engine_readouts.h); the connections a writer asks for are
//     those it has posted, kept beside the queue. Neither ever blocks the render.
//   - prepare, freeBuffers and destruction run while no render can start (the plug-in's
//     constructor and destructor).
// Nothing the render does allocates, does I/O or waits.
#include <atomic>
#include <thread>

namespace ostinar {

// Exclusion between the render and writers that must touch the engine themselves, without the
// render ever waiting: the render raises its in-render flag and then looks at the holder count; a
// holder raises the count and then waits for the flag to drop. Both sides use sequentially
// consistent operations, so at least one of them sees the other: either the render backs out, or
// the holder waits until the block already under way has finished.
class RenderGate {
public:
    // The audio side. True: render, then call leaveRender. False: the engine is held off or another
    // render is in it; write silence and do not call leaveRender.
    bool tryEnterRender() noexcept {
        if (rendering_.exchange(true)) return false;
        if (holders_.load() != 0) {
            rendering_.store(false);
            return false;
        }
        return true;
    }
    void leaveRender() noexcept { rendering_.store(false); }

    bool isHeldOff() const noexcept { return holders_.load() != 0; }
    int holders() const noexcept { return holders_.load(); }
    bool isRendering() const noexcept { return rendering_.load(); }

private:
    friend class RenderHold;
    std::atomic<int> holders_{0};
    std::atomic<bool> rendering_{false};
};

// Holds the render off for its scope; holds nest and only count up and down. The constructor
// returns once no render is in the engine, so nothing the holder changes meets a block half done.
// Never taken on the audio thread inside a RenderScope.
class RenderHold {
public:
    explicit RenderHold(RenderGate& gate) : gate_(gate) {
        gate_.holders_.fetch_add(1);
        while (gate_.rendering_.load()) std::this_thread::yield();
    }
    ~RenderHold() { gate_.holders_.fetch_sub(1); }
    RenderHold(const RenderHold&) = delete;
    RenderHold& operator=(const RenderHold&) = delete;

private:
    RenderGate& gate_;
};

// The render side as a scope: rendering() tells whether the callback may use the engine.
class RenderScope {
public:
    explicit RenderScope(RenderGate& gate) : gate_(gate), rendering_(gate.tryEnterRender()) {}
    ~RenderScope() {
        if (rendering_) gate_.leaveRender();
    }
    bool rendering() const noexcept { return rendering_; }
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

private:
    RenderGate& gate_;
    bool rendering_;
};

}  // namespace ostinar
