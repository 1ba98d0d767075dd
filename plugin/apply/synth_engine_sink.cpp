// Kept apart from the applier's sources: the engine's effect settings blocks and
// the registry's grouped effect settings must not meet in one translation unit.
#include "plugin/apply/synth_engine_sink.h"

#include "engine/synth_engine.h"

namespace ostinar {

int32_t SynthEngineSink::dispatch(ModuleMessage& message, ModuleCode code) {
    engine_.post(EngineCommand::dispatch(message, code));
    return 0;
}

int32_t SynthEngineSink::connect(int32_t out, int32_t in) {
    engine_.post(EngineCommand::connect(out, in));
    return 0;
}

void SynthEngineSink::unplugInput(int32_t in) { engine_.post(EngineCommand::unplug(in)); }

bool SynthEngineSink::tryDispatch(const ModuleMessage& message, ModuleCode code) {
    return engine_.tryPost(EngineCommand::dispatch(message, code));
}

bool SynthEngineSink::tryConnect(int32_t out, int32_t in) {
    return engine_.tryPost(EngineCommand::connect(out, in));
}

bool SynthEngineSink::tryUnplugInput(int32_t in) { return engine_.tryPost(EngineCommand::unplug(in)); }

int32_t SynthEngineSink::getInputConnection(int32_t in) const { return engine_.getInputConnection(in); }

}  // namespace ostinar
