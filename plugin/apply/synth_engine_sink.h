#pragma once
// The plug-in's engine as the command sink of parameter application: every
// change is posted to the engine's command queue.

#include "plugin/apply/engine_command_sink.h"

namespace ostinar {

class SynthEngine;

class SynthEngineSink final : public EngineCommandSink {
public:
    explicit SynthEngineSink(SynthEngine& engine) : engine_(engine) {}

    int32_t dispatch(ModuleMessage& message, ModuleCode code) override;
    int32_t connect(int32_t out, int32_t in) override;
    void unplugInput(int32_t in) override;
    bool tryDispatch(const ModuleMessage& message, ModuleCode code) override;
    bool tryConnect(int32_t out, int32_t in) override;
    bool tryUnplugInput(int32_t in) override;
    int32_t getInputConnection(int32_t in) const override;

private:
    SynthEngine& engine_;
};

}  // namespace ostinar
