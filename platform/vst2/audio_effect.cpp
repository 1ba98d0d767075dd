#include "platform/vst2/audio_effect.h"

#include <cstdio>
#include <cstring>

#include "platform/vst2/aeff_editor.h"

namespace ostinar {

namespace {

AudioEffect* self(AEffect* effect) { return static_cast<AudioEffect*>(effect->object); }

VstIntPtr dispatchEffect(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) {
    AudioEffect* plugin = self(effect);
    if (opcode == effClose) {
        // The host will never call this instance again: close and release it here.
        plugin->dispatcher(opcode, index, value, ptr, opt);
        delete plugin;
        return 1;
    }
    return plugin->dispatcher(opcode, index, value, ptr, opt);
}

void processEffect(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    self(effect)->process(inputs, outputs, frames);
}

void processReplacingEffect(AEffect* effect, float** inputs, float** outputs, VstInt32 frames) {
    self(effect)->processReplacing(inputs, outputs, frames);
}

void processDoubleEffect(AEffect* effect, double** inputs, double** outputs, VstInt32 frames) {
    self(effect)->processDoubleReplacing(inputs, outputs, frames);
}

void setParameterEffect(AEffect* effect, VstInt32 index, float value) {
    self(effect)->setParameter(index, value);
}

float getParameterEffect(AEffect* effect, VstInt32 index) { return self(effect)->getParameter(index); }

}  // namespace

AEffEditor::AEffEditor(AudioEffect* owner) : effect(owner) {
    if (owner) {
        owner->setEditor(this);
    }
}

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : numPrograms(programs), numParams(params), audioMaster(master) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processEffect;
    cEffect.setParameter = setParameterEffect;
    cEffect.getParameter = getParameterEffect;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 2;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEffect;
    cEffect.processDoubleReplacing = processDoubleEffect;
}

AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setEditor(AEffEditor* newEditor) {
    if (editor == newEditor) {
        return;
    }
    delete editor;
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        cEffect.flags &= ~flag;
    }
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effClose:
            close();
            return 1;
        case effSetProgram:
            if (value >= 0 && value < numPrograms) {
                setProgram(static_cast<VstInt32>(value));
            }
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (ptr) setProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetProgramName:
            if (ptr) getProgramName(static_cast<char*>(ptr));
            return 0;
        case effGetParamLabel:
            if (ptr) getParameterLabel(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamDisplay:
            if (ptr) getParameterDisplay(index, static_cast<char*>(ptr));
            return 0;
        case effGetParamName:
            if (ptr) getParameterName(index, static_cast<char*>(ptr));
            return 0;
        case effGetVu:
            return static_cast<VstIntPtr>(getVu() * 32767.0f);
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<VstInt32>(value));
            return 0;
        case effMainsChanged:
            if (value != 0) {
                resume();
            } else {
                suspend();
            }
            return 0;
        case effEditGetRect:
            return editor && ptr ? editor->getRect(static_cast<ERect**>(ptr)) : 0;
        case effEditOpen:
            return editor ? editor->open(ptr) : 0;
        case effEditClose:
            if (editor) editor->close();
            return 0;
        case effEditIdle:
            if (editor) editor->idle();
            return 0;
        case effIdentify:
            return fourCharCode("NvEf");
        case effGetChunk:
            return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
        case effSetChunk:
            return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
        default:
            return 0;
    }
}

VstInt32 AudioEffect::getMasterVersion() {
    const VstIntPtr version = callHost(audioMasterVersion);
    // Hosts that predate the version request answer 0; they speak version 1.
    return version != 0 ? static_cast<VstInt32>(version) : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId() { return static_cast<VstInt32>(callHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::copyString(char* dst, const char* src, int maxLen) {
    if (maxLen <= 0) {
        return;
    }
    std::strncpy(dst, src, static_cast<std::size_t>(maxLen - 1));
    dst[maxLen - 1] = 0;
}

void AudioEffect::float2string(float value, char* text, int maxLen) {
    if (maxLen > 0) std::snprintf(text, static_cast<std::size_t>(maxLen), "%.2f", static_cast<double>(value));
}

void AudioEffect::int2string(VstInt32 value, char* text, int maxLen) {
    if (maxLen > 0) std::snprintf(text, static_cast<std::size_t>(maxLen), "%d", value);
}

}  // namespace ostinar
