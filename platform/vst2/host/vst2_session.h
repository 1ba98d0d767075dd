// Host side: one plug-in opened and started the way hosts start it, for the programs that play it
// (benchmarks, tools, tests): the library loaded with the host's rate and block size already set,
// effOpen, the sample rate, the block size, the sound state restored as a preset chunk, effMainsChanged
// and effStartProcess; then MIDI and host blocks of a stereo render from silent inputs. Destruction (or
// close()) suspends and closes the effect, then unloads the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"
#include "platform/vst2/vst2_types.h"

namespace ostinar {

struct Vst2SessionSetup {
    double sampleRate = 44100.0;
    VstInt32 blockSize = 512;
    double tempoBpm = 120.0;
    // Restored after the block size and before the effect resumes; nothing is restored when empty.
    std::vector<std::uint8_t> presetChunk{};
    // The host's transport plays from the first block.
    bool playing = false;
};

class Vst2Session {
public:
    // Throws Vst2Error as Vst2Plugin does, and for an effect of more than two outputs.
    Vst2Session(const std::string& path, Vst2SessionSetup setup);
    // Answered by the caller's host object (one that overrides handle()); it must outlive the session.
    Vst2Session(const std::string& path, Vst2HostCallback& callback, Vst2SessionSetup setup);
    Vst2Session(const Vst2Session&) = delete;
    Vst2Session& operator=(const Vst2Session&) = delete;

    Vst2HostCallback& host() { return hostCallback; }
    Vst2Plugin& plugin() { return instance; }
    VstInt32 blockSize() const { return block; }

    // One MIDI event at the start of the next block.
    void midi(unsigned char status, unsigned char data1, unsigned char data2);
    void noteOn(int note, int velocity = 100);
    // `count` note-ons a semitone apart from `firstNote`, in one event list; none for a count of 0.
    void holdNotes(int firstNote, int count, int velocity = 100);

    // One host block of `frames`, at most the block size (Vst2Error beyond it), into `left` and `right`.
    void process(float* left, float* right, VstInt32 frames);
    // `frames` frames into `left` and `right` in host blocks, the last one as long as what is left.
    void render(float* left, float* right, std::size_t frames);

    void close() { instance.close(); }

private:
    // The callback object is the caller's, or the session's own when null.
    Vst2Session(const std::string& path, Vst2HostCallback* callback, Vst2SessionSetup setup);

    std::unique_ptr<Vst2HostCallback> ownCallback;  // none when the caller's answers
    Vst2HostCallback& hostCallback;
    Vst2Plugin instance;  // after the callback object, which must outlive it
    VstInt32 block;
    std::vector<float> silence;
    std::vector<float*> inputs;
};

}  // namespace ostinar
