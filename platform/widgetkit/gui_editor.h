// The base of a plug-in editor drawn with the widget kit: it holds the frame
// and the editor rectangle, makes the host's GUI thread JUCE's message thread
// at open, and at every idle runs JUCE's queue and draws what changed.
//
// An open on a host window fails (false, nothing shown) when JUCE has no
// display to show it on; an offscreen open (no parent) needs none.
#pragma once

#include "platform/vst2/aeff_editor.h"
#include "platform/widgetkit/frame.h"

namespace ostinar {

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface {
public:
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** rect) override;
    bool open(void* parent) override;
    void close() override;
    void idle() override;
    bool setKnobMode(VstInt32 mode) override;

    // A parameter changed (any thread); nothing in the base.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual void draw(ERect* /*rect*/) {}

    long getKnobMode() const override;
    void beginEdit(long index) override;
    void endEdit(long index) override;

    CFrame* getFrame() const { return frame; }
    // The X server of the editor's window went: the window shows nothing any
    // more and its frame should go (at the next idle, on the GUI thread).
    bool isWindowLost() const;

protected:
    ERect rect{};
    CFrame* frame = nullptr;  // created by the subclass's open, forgotten by its close
};

}  // namespace ostinar
