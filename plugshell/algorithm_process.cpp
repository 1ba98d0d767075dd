#include "plugshell/algorithm_process.h"

#include <algorithm>
#include <cstring>

#include "plugshell/algorithm_context.h"
#include "plugshell/exception.h"
#include "plugshell/log_shapes.h"
#include "plugshell/plugshell_parameters.h"

namespace ostinar {

void SilenceOutputs(float* const* outputs, int from, int frames) {
    for (int channel = std::max(from, 0); channel < kOutputChannels; ++channel)
        std::fill_n(outputs[channel], frames, 0.0f);
}

namespace {

void PassThrough(const Plugshell_AlgorithmContext& context, int frames) {
    for (int channel = 0; channel < kInputChannels; ++channel)
        std::memcpy(context.mOutputs[channel], context.mInputs[channel], sizeof(float) * std::size_t(frames));
    SilenceOutputs(context.mOutputs, kInputChannels, frames);
}

// Leaves the block when it ends, however it ends.
class BlockScope {
public:
    explicit BlockScope(Plugshell_Parameters& parameters) : mParameters(parameters) {}
    ~BlockScope() { mParameters.EndBlock(); }
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

private:
    Plugshell_Parameters& mParameters;
};

}  // namespace

void Plugshell_AlgorithmProcessFunction(void* const instancesBegin[], const void* instancesEnd) {
    for (void* const* walk = instancesBegin; walk != instancesEnd; ++walk) {
        auto& context = *static_cast<Plugshell_AlgorithmContext*>(*walk);
        const int frames = *context.mBufferSize;
        // A block of no samples (or a nonsensical length) has nothing to write.
        if (frames <= 0) continue;
        if (*context.mBypass != 0) {
            PassThrough(context, frames);
            continue;
        }
        Plugshell_Parameters* parameters = context.mPrivateData == nullptr ? nullptr : *context.mPrivateData;
        // The plug-in renders only when no state is being set; a SetChunk
        // that starts meanwhile waits for this block to end.
        if (parameters == nullptr || !parameters->BeginBlock()) {
            SilenceOutputs(context.mOutputs, 0, frames);
            continue;
        }
        BlockScope block(*parameters);
        try {
            parameters->GetFakeHost()->Process(context);
        } catch (const Corvane::CException& exception) {
            PlugshellLog()->Error("process", "Exception in Process - ", exception.what());
            return;
        }
    }
}

}  // namespace ostinar
