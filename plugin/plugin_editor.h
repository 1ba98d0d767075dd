#pragma once
// What the plug-in object tells its editor object. The editor subsystem
// provides the implementation through createPluginEditor; the plug-in object
// knows only this interface. The editor object lives from construction to
// destruction of the plug-in object; its window only while the host has it open.

#include <cstdint>
#include <memory>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

class AEffEditor;
class COstinar;

class PluginEditor {
public:
    virtual ~PluginEditor() = default;
    // Every parameter change, on the thread that made it. Ids from 100000 on
    // carry a learn state for id - 100000.
    virtual void setParameter(int32_t id, float value) = 0;
    // The MIDI input channel: 0 all, 1..16.
    virtual void setMidiChannel(int channel) = 0;
    // The selected preset or the library changed.
    virtual void presetChanged() = 0;
    // A note played or released (the on-screen keyboard follows); -1 releases
    // every key. Called on the audio thread too: must not block or allocate.
    virtual void noteOn(int /*note*/) {}
    virtual void noteOff(int /*note*/) {}
    // A mouse-wheel turn the host passed on; true when the editor used it.
    virtual bool onWheel(float /*distance*/) { return false; }
    // The window the host opens (effEditOpen and the other editor
    // requests), or null for an editor object without one. The plug-in
    // object announces an editor to the host only when there is one.
    virtual AEffEditor* hostEditor() { return nullptr; }
};

// The editor object of a new plug-in object, not opened; null when it cannot
// be made (the plug-in then refuses the instance).
std::unique_ptr<PluginEditor> createPluginEditor(COstinar& plugin);

}  // namespace ostinar
