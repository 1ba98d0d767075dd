#pragma once
// A stand-in engine that records every command with a copy of the message it
// carried, and every cable change, in the order they arrive. Its connection table
// behaves like the engine's: a connect into an occupied or invalid jack is refused.
// The audio thread's tries succeed like the others unless the sink is set to refuse
// them, as a full engine queue would.

#include <cstdint>
#include <vector>

#include "engine/engine_constants.h"
#include "plugin/apply/engine_command_sink.h"

namespace ostinar {

class RecordingCommandSink final : public EngineCommandSink {
public:
    enum class Kind { Command, Connect, Unplug };

    struct Event {
        Kind kind;
        ModuleCode code;        // Command
        ModuleMessage message;  // Command: the message as dispatched
        int32_t out;            // Connect
        int32_t in;             // Connect, Unplug
    };

    RecordingCommandSink();

    int32_t dispatch(ModuleMessage& message, ModuleCode code) override;
    int32_t connect(int32_t out, int32_t in) override;
    void unplugInput(int32_t in) override;
    bool tryDispatch(const ModuleMessage& message, ModuleCode code) override;
    bool tryConnect(int32_t out, int32_t in) override;
    bool tryUnplugInput(int32_t in) override;
    int32_t getInputConnection(int32_t in) const override;
    void refuseTries(bool refuse) { refusing_ = refuse; }

    const std::vector<Event>& events() const { return events_; }
    // The codes of the recorded commands, in order (cable changes left out).
    std::vector<int32_t> codes() const;
    // The recorded commands only.
    std::vector<Event> commands() const;
    void clear() { events_.clear(); }

private:
    std::vector<Event> events_;
    int32_t connections_[kInputJackCount];
    bool refusing_ = false;
};

}  // namespace ostinar
