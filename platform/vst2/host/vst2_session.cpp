/*
 * Drives one plug-in through its life as a host would. A public constructor picks the callback
 * object and delegates to the private one, which loads the library with the host already
 * configured, rejects more than two outputs, builds the silent inputs, then opens, configures and
 * resumes the effect. Notes are packed into event lists for processEvents(), and render() cuts a
 * long request into blocks that go through process(), which enforces the announced size.
 */
#include "platform/vst2/host/vst2_session.h"

#include <algorithm>
#include <utility>

namespace ostinar {

namespace {

// Returns the host it was given so that the call can sit inside the initializer of `instance`,
// whose constructor already runs the plug-in's entry.
Vst2HostCallback& prepared(Vst2HostCallback& host, const Vst2SessionSetup& setup) {
    // Set before the entry runs: the plug-in may ask while it builds its effect.
    host.setSampleRate(setup.sampleRate);
    host.setBlockSize(setup.blockSize);
    host.setTempo(setup.tempoBpm);
    return host;
}

VstMidiEvent midiEvent(unsigned char status, unsigned char data1, unsigned char data2) {
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}

}  // namespace

Vst2Session::Vst2Session(const std::string& path, Vst2SessionSetup setup)
    : Vst2Session(path, nullptr, std::move(setup)) {}

Vst2Session::Vst2Session(const std::string& path, Vst2HostCallback& callback, Vst2SessionSetup setup)
    : Vst2Session(path, &callback, std::move(setup)) {}

// The initializers depend on the declaration order of the members: the owned callback, then the
// reference to it or to the caller's, then the plug-in that uses it.
Vst2Session::Vst2Session(const std::string& path, Vst2HostCallback* callback, Vst2SessionSetup setup)
    : ownCallback(callback ? nullptr : std::make_unique<Vst2HostCallback>()),
      hostCallback(callback ? *callback : *ownCallback),
      instance(path, prepared(hostCallback, setup)),
      block(setup.blockSize) {
    const AEffect* effect = instance.effect();
    if (effect->numOutputs > 2) {
        throw Vst2Error(path + ": " + std::to_string(effect->numOutputs) + " outputs, a stereo host has two");
    }
    // Each input pointer shares this one buffer, so it must not be resized once `inputs` holds its
    // address. The minimum of 1 keeps both arrays non-empty for an effect without inputs.
    silence.assign(static_cast<std::size_t>(std::max<VstInt32>(block, 1)), 0.0f);
    inputs.assign(static_cast<std::size_t>(std::max<VstInt32>(effect->numInputs, 1)), silence.data());
    instance.open();
    instance.setSampleRate(static_cast<float>(setup.sampleRate));
    instance.setBlockSize(block);
    if (!setup.presetChunk.empty()) instance.setChunk(setup.presetChunk, true);
    instance.resume();
    if (setup.playing) hostCallback.setPlaying(true);
}

void Vst2Session::midi(unsigned char status, unsigned char data1, unsigned char data2) {
    VstMidiEvent event = midiEvent(status, data1, data2);
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    instance.processEvents(&list);
}

void Vst2Session::noteOn(int note, int velocity) {
    midi(0x90, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity));
}

void Vst2Session::holdNotes(int firstNote, int count, int velocity) {
    if (count <= 0) return;
    std::vector<VstMidiEvent> notes;
    for (int n = 0; n < count; ++n)
        notes.push_back(
            midiEvent(0x90, static_cast<unsigned char>(firstNote + n), static_cast<unsigned char>(velocity)));
    // VstEvents ends in a pointer array of the host's size.
    std::vector<VstIntPtr> storage(2 + notes.size() + 2);
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = count;
    // Addresses are taken only after the last push_back, because a growing vector moves its
    // elements.
    for (std::size_t n = 0; n < notes.size(); ++n) list->events[n] = reinterpret_cast<VstEvent*>(&notes[n]);
    instance.processEvents(list);
}

void Vst2Session::process(float* left, float* right, VstInt32 frames) {
    // The silent inputs hold one block; a host never hands more than the size it announced.
    if (frames > block)
        throw Vst2Error("a host block of " + std::to_string(frames) + " frames, more than the announced " +
                        std::to_string(block));
    float* outputs[] = {left, right};
    instance.processReplacing(inputs.data(), outputs, frames);
}

// With a block of 512, 1200 frames become calls of 512, 512 and 176; 0 frames make no call.
void Vst2Session::render(float* left, float* right, std::size_t frames) {
    for (std::size_t at = 0; at < frames; at += static_cast<std::size_t>(block)) {
        const auto n =
            static_cast<VstInt32>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - at));
        process(left + at, right + at, n);
    }
}

}  // namespace ostinar
