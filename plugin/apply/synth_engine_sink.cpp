// Kept apart from the applier's sources: the engine's effect settings blocks and
// the registry's grouped effect settings must not meet in one translation unit.
#include "plugin/apply/synth_engine_sink.h"

#include "engine/synth_engine.h"

namespace ostinar {

int32_t SynthEngineSink::dispatch(ModuleMessage& message, ModuleCode code) {
    return engine_.dispatch(message, code);
}

int32_t SynthEngineSink::connect(int32_t out, int32_t in) { return engine_.connect(out, in); }

void SynthEngineSink::unplugInput(int32_t in) { engine_.unplugInput(in); }

int32_t SynthEngineSink::getInputConnection(int32_t in) const { return engine_.getInputConnection(in); }

}  // namespace ostinar
