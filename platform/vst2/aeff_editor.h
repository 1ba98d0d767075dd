// Base of a plug-in editor. The plug-in's dispatcher routes the editor
// requests of the host (rectangle, open with a parent window, close, idle,
// keys, knob mode) here; a concrete editor overrides what it supports.
#pragma once

#include "platform/vst2/vst2_types.h"

namespace ostinar {

class AudioEffect;

class AEffEditor {
public:
    // Registers itself with `effect` (which then owns and deletes it and
    // announces an editor to the host). `effect` may be null for a detached
    // editor.
    explicit AEffEditor(AudioEffect* effect = nullptr);
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    AudioEffect* getEffect() const { return effect; }

    // Stores the editor's rectangle address in *rect; false when it has none.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // `parent` is the host's native window (an X11 window id on Linux).
    virtual bool open(void* parent) {
        systemWindow = parent;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() const { return systemWindow != nullptr; }
    virtual void idle() {}

    virtual bool setKnobMode(VstInt32 /*mode*/) { return false; }
    virtual bool onKeyDown(VstKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*key*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }

protected:
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr;
};

}  // namespace ostinar
