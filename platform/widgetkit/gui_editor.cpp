#include "platform/widgetkit/gui_editor.h"

#include <atomic>

#include "platform/vst2/audio_effect_x.h"
#include "platform/widgetkit/gui_thread.h"
#include "platform/widgetkit/juce_display.h"

namespace ostinar {

namespace {

// The host sets the knob mode for every editor of the process at once.
std::atomic<long> sharedKnobMode{0};

}  // namespace

AEffGUIEditor::AEffGUIEditor(AudioEffect* e) : AEffEditor(e) {}

AEffGUIEditor::~AEffGUIEditor() {
    if (frame) frame->forget();
}

bool AEffGUIEditor::getRect(ERect** out) {
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parent) {
    adoptGuiThread();
    // A window needs JUCE's display; an offscreen editor (no parent) none.
    if (parent && !openJuceDisplay()) return false;
    AEffEditor::open(parent);
    return true;
}

bool AEffGUIEditor::isWindowLost() const { return frame && frame->isWindowed() && isJuceDisplayLost(); }

void AEffGUIEditor::close() { AEffEditor::close(); }

void AEffGUIEditor::idle() {
    pumpGuiMessages();
    if (frame) frame->idle();
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
    sharedKnobMode.store(mode);
    return true;
}

long AEffGUIEditor::getKnobMode() const { return sharedKnobMode.load(); }

void AEffGUIEditor::beginEdit(long index) {
    if (auto* fx = dynamic_cast<AudioEffectX*>(getEffect())) fx->beginEdit(static_cast<VstInt32>(index));
}

void AEffGUIEditor::endEdit(long index) {
    if (auto* fx = dynamic_cast<AudioEffectX*>(getEffect())) fx->endEdit(static_cast<VstInt32>(index));
}

}  // namespace ostinar
