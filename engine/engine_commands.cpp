// The writers' side of the command queue and the owner's drain (the design: engine/render_gate.h).
#include <chrono>
#include <thread>

#include "engine/synth_engine.h"

namespace ostinar {

namespace {
// Longer than any host's audio period: a render that starts no block for this long has stopped.
constexpr auto kRenderStall = std::chrono::milliseconds(250);
constexpr auto kRoomPoll = std::chrono::microseconds(100);

// A rate change may grow the delay lines: it never runs on the render.
bool mayAllocate(const EngineCommand& c) {
    return c.kind == EngineCommand::Kind::Dispatch && c.code == ModuleCode::SampleRate;
}
}  // namespace

void SynthEngine::post(const EngineCommand& command) {
    const bool renderStopped = renderBlocks_.load() == stoppedAt_;
    if (mayAllocate(command) || renderGate_.isHeldOff() || renderStopped) {
        applyHeldOff(command);
        return;
    }
    while (!commands_.tryPush(command)) {
        if (!awaitRoom()) {
            applyHeldOff(command);
            return;
        }
    }
    notePosted(command);
}

bool SynthEngine::tryPost(const EngineCommand& command) {
    if (!commands_.tryPush(command)) return false;
    notePosted(command);
    return true;
}

bool SynthEngine::awaitRoom() {
    // On the render's own thread (a host's call between two callbacks) no block can come while the
    // writer waits: it applies the queue itself at once.
    if (renderThread_.load(std::memory_order_relaxed) == std::this_thread::get_id()) return false;
    const uint64_t seen = renderBlocks_.load();
    const auto deadline = std::chrono::steady_clock::now() + kRenderStall;
    while (std::chrono::steady_clock::now() < deadline) {
        // A render that starts a block empties the queue before it renders.
        if (renderBlocks_.load() != seen && commands_.empty()) return true;
        if (renderGate_.isHeldOff()) return false;
        std::this_thread::sleep_for(kRoomPoll);
    }
    stoppedAt_ = seen;
    return false;
}

void SynthEngine::applyHeldOff(const EngineCommand& command) {
    RenderHold hold(renderGate_);
    drainCommands();
    notePosted(command);
    EngineCommand applied = command;
    applyQueued(applied);
    publishReadouts();
}

void SynthEngine::drainCommands() {
    if (allNotesOffRequested_.exchange(0) != 0) silenceAllNotes();
    commands_.drain([this](EngineCommand& c) { applyQueued(c); });
}

void SynthEngine::applyQueued(EngineCommand& c) {
    switch (c.kind) {
        case EngineCommand::Kind::Dispatch:
            applyCommand(c.message, c.code);
            return;
        case EngineCommand::Kind::Connect:
            makeCable(c.out, c.in);
            return;
        case EngineCommand::Kind::Unplug:
            removeCable(c.in);
            return;
    }
}

}  // namespace ostinar
