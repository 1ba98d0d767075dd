#pragma once
// A test double of the plug-in's editor: an editor object with no window
// that keeps what it is told, so the plug-in's notifications can be checked.
// It never allocates once made, since notifications also come from the audio
// thread. Plug-in objects made while a HeadlessEditorScope lives get one.

#include <array>
#include <atomic>
#include <cstdint>

#include "plugin/ostinar.h"
#include "plugin/plugin_editor.h"

namespace ostinar {

class HeadlessEditor final : public PluginEditor {
public:
    static constexpr int kIdCount = kMaxControlId + 1;

    HeadlessEditor();

    void setParameter(int32_t id, float value) override;
    void setMidiChannel(int channel) override { midiChannel_.store(channel); }
    void presetChanged() override { presetChanges_.fetch_add(1); }
    void noteOn(int /*note*/) override { notesPlayed_.fetch_add(1); }

    // Notifications received, in total and for one id 0..1028.
    int64_t parameterNotifications() const { return notifications_.load(); }
    int64_t notificationsOf(int32_t id) const;
    // The last value told for an id 0..1028 (NaN before the first).
    float lastValueOf(int32_t id) const;
    // -1 before the plug-in told a channel.
    int midiChannel() const { return midiChannel_.load(); }
    int presetChanges() const { return presetChanges_.load(); }
    // Note-ons the plug-in played.
    int notesPlayed() const { return notesPlayed_.load(); }

private:
    std::array<std::atomic<float>, kIdCount> lastValues_;
    std::array<std::atomic<int64_t>, kIdCount> counts_;
    std::atomic<int64_t> notifications_{0};
    std::atomic<int> midiChannel_{-1};
    std::atomic<int> presetChanges_{0};
    std::atomic<int> notesPlayed_{0};
};

std::unique_ptr<PluginEditor> createHeadlessEditor(COstinar& plugin);

class HeadlessEditorScope {
public:
    HeadlessEditorScope() : previous(COstinar::editorFactory().exchange(&createHeadlessEditor)) {}
    ~HeadlessEditorScope() { COstinar::editorFactory().store(previous); }
    HeadlessEditorScope(const HeadlessEditorScope&) = delete;
    HeadlessEditorScope& operator=(const HeadlessEditorScope&) = delete;

private:
    COstinar::EditorFactory previous;
};

}  // namespace ostinar
