#pragma once
// What parameter application needs of the engine: the command dispatcher and the
// patch router. The plug-in passes its engine through SynthEngineSink, which
// queues every change for the render; tests pass a RecordingCommandSink and read
// back every command in order.

#include <cstdint>

#include "engine/module_message.h"

namespace ostinar {

class EngineCommandSink {
public:
    virtual ~EngineCommandSink() = default;
    // One command with the message as it stands; the result is the engine's (always 0).
    // May wait for room in the engine's queue.
    virtual int32_t dispatch(ModuleMessage& message, ModuleCode code) = 0;
    // Plugs an output jack into an input jack for every voice; refused when the
    // input already holds a cable.
    virtual int32_t connect(int32_t out, int32_t in) = 0;
    virtual void unplugInput(int32_t in) = 0;
    // The same three for the audio thread: never wait; false when the engine
    // cannot take the change now (nothing is sent).
    virtual bool tryDispatch(const ModuleMessage& message, ModuleCode code) = 0;
    virtual bool tryConnect(int32_t out, int32_t in) = 0;
    virtual bool tryUnplugInput(int32_t in) = 0;
    // The output jack plugged into an input once the changes sent so far are
    // applied, -1 for none.
    virtual int32_t getInputConnection(int32_t in) const = 0;
};

}  // namespace ostinar
