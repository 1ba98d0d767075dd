// The diagnostic run over a freshly opened plug-in: what it calls itself,
// what it offers, and whether it survives a few blocks. Every line goes to
// "init" at level debug.
#include <array>
#include <vector>

#include "plugshell/log_shapes.h"
#include "plugshell/vst2/fake_host_vst2.h"

namespace ostinar {

namespace {

constexpr VstInt32 kCheckBlockFrames = 512;
constexpr int kCheckBlocks = 5;
constexpr const char* kCheckedCapabilities[] = {"receiveVstEvents", "receiveVstMidiEvent",
                                                "midiProgramNames"};

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
}

const char* CanDoAnswer(VstIntPtr answer) {
    switch (answer) {
        case -1:
            return "definitely not!";
        case 0:
            return "don't know";
        case 1:
            return "yes";
        default:
            return "?????";
    }
}

}  // namespace

bool CheckPlatform() {
    PlugshellLog()->Debug("init", "*** This is a 64 Bit Build! ***");
    PlugshellLog()->Debug("init", "VstIntPtr = ", sizeof(VstIntPtr), " Bytes, VstInt32 = ", sizeof(VstInt32),
                          " Bytes, Pointer = ", sizeof(void*), " Bytes, AEffect = ", sizeof(AEffect),
                          " Bytes");
    return true;
}

void RunCheckSequence(AEffect* effect) {
    PlugshellLog()->Debug("init", "HOST> Init check sequence...");
    CheckEffectProperties(effect);
    CheckEffectProcessing(effect);
    PlugshellLog()->Debug("init", "HOST> Done...");
}

void CheckEffectProperties(AEffect* effect) {
    PlugshellLog()->Debug("init", "HOST> Gathering properties...");
    PlugshellLog()->Debug("init", "Name = ", QueryEffectString(effect, effGetEffectName));
    PlugshellLog()->Debug("init", "Vendor = ", QueryEffectString(effect, effGetVendorString));
    PlugshellLog()->Debug("init", "Product = ", QueryEffectString(effect, effGetProductString));
    PlugshellLog()->Debug("init", "numPrograms = ", effect->numPrograms);
    PlugshellLog()->Debug("init", "numParams = ", effect->numParams);
    PlugshellLog()->Debug("init", "numInputs = ", effect->numInputs);
    PlugshellLog()->Debug("init", "numOutputs = ", effect->numOutputs);

    for (VstInt32 i = 0; i < effect->numPrograms; ++i) {
        VstIntPtr answer = 0;
        std::string name = QueryEffectString(effect, effGetProgramNameIndexed, i, &answer);
        if (answer == 0) {
            Dispatch(effect, effSetProgram, 0, i);
            name = QueryEffectString(effect, effGetProgramName);
        }
        PlugshellLog()->Debug("init", "Program ", i, ": ", name);
    }
    PlugshellLog()->Debug("init", "Iterate Program OK");

    for (VstInt32 i = 0; i < effect->numParams; ++i) {
        const std::string name = QueryEffectString(effect, effGetParamName, i);
        const std::string label = QueryEffectString(effect, effGetParamLabel, i);
        const std::string display = QueryEffectString(effect, effGetParamDisplay, i);
        const float value = effect->getParameter(effect, i);
        PlugshellLog()->Debug("init", "Param ", i, ": ", name, "[", display, ",", label,
                              "] normalized = ", value);
    }
    PlugshellLog()->Debug("init", "Iterate parameters OK");

    for (const char* capability : kCheckedCapabilities) {
        PlugshellLog()->Debug("init", "Can do ", capability);
        const VstIntPtr answer = Dispatch(effect, effCanDo, 0, 0, const_cast<char*>(capability));
        PlugshellLog()->Debug("init", CanDoAnswer(answer));
        PlugshellLog()->Debug("init", "");
    }
    PlugshellLog()->Debug("init", "Can-Do OK");
}

void CheckEffectProcessing(AEffect* effect) {
    const auto channels = [](VstInt32 count) { return static_cast<std::size_t>(count > 0 ? count : 0); };
    std::vector<std::vector<float>> inputs(channels(effect->numInputs),
                                           std::vector<float>(kCheckBlockFrames));
    std::vector<std::vector<float>> outputs(channels(effect->numOutputs),
                                            std::vector<float>(kCheckBlockFrames));
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (auto& buffer : inputs) inputPointers.push_back(buffer.data());
    for (auto& buffer : outputs) outputPointers.push_back(buffer.data());

    PlugshellLog()->Debug("init", "HOST> Resume effect...");
    Dispatch(effect, effMainsChanged, 0, 1);
    for (int block = 0; block < kCheckBlocks; ++block) {
        PlugshellLog()->Debug("init", "HOST> Process Replacing...");
        if (effect->processReplacing != nullptr)
            effect->processReplacing(effect, inputPointers.data(), outputPointers.data(), kCheckBlockFrames);
    }
    PlugshellLog()->Debug("init", "HOST> Suspend effect...");
    Dispatch(effect, effMainsChanged, 0, 0);
}

}  // namespace ostinar
