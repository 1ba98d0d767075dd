#pragma once
// The instrument library driven through its exported entry as a host drives
// it, with a patch that sounds: the keyboard gate opens VCA 1's envelope and
// oscillator 1's saw goes through VCA 1. Events are scheduled at absolute
// frames and handed to the plug-in per host block with their offsets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine_constants.h"
#include "platform/vst2/host/vst2_session.h"
#include "plugin/apply/parameter_applier.h"
#include "plugin_test_support.h"

namespace ostinar::test {

struct MidiAt {
    long frame;  // absolute frame, or the offset within the next block for sendNow
    unsigned char status, data1, data2;
};

// One VstEvents list of any length, built before the call (the list type
// holds room for two pointers; the rest follow it in the same allocation).
class MidiList {
public:
    explicit MidiList(const std::vector<MidiAt>& items, long blockStart = 0) : events(items.size()) {
        storage.assign(sizeof(VstEvents) + items.size() * sizeof(VstEvent*), 0);
        list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            VstMidiEvent& e = events[i];
            e = VstMidiEvent{};
            e.type = kVstMidiType;
            e.byteSize = sizeof(VstMidiEvent);
            e.deltaFrames = static_cast<VstInt32>(items[i].frame - blockStart);
            e.midiData[0] = static_cast<char>(items[i].status);
            e.midiData[1] = static_cast<char>(items[i].data1);
            e.midiData[2] = static_cast<char>(items[i].data2);
            list->events[i] = reinterpret_cast<VstEvent*>(&e);
        }
    }
    VstEvents* get() { return list; }

private:
    std::vector<VstMidiEvent> events;
    std::vector<std::uint8_t> storage;
    VstEvents* list = nullptr;
};

inline double rms(const std::vector<float>& x, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

inline int32_t outputJack(const char* name) { return ParameterApplier::outputJackFromName(name); }

class AudioHostRig : public PrivateDataFolder {
protected:
    static constexpr double kRate = 44100.0;
    static constexpr int kEngineBlock = kBlockSize;
    static constexpr VstInt32 kVca1EnvelopeGate = 699;
    static constexpr VstInt32 kVca1Input = 660;
    static constexpr VstInt32 kVca1Attack = 0;
    static constexpr VstInt32 kVca1Release = 3;
    static constexpr VstInt32 kVca1Sustain = 5;
    static constexpr VstInt32 kVca1Level = 6;

    void SetUp() override {
        PrivateDataFolder::SetUp();
        openPlugin();
    }
    // A fresh instance in the same data folder, with the sounding patch, answered by `callback`.
    void openPlugin(Vst2HostCallback& callback) {
        plugin = nullptr;
        session.reset();
        session = std::make_unique<Vst2Session>(OSTINAR_SO, callback,
                                                Vst2SessionSetup{.sampleRate = kRate, .blockSize = 512});
        plugin = &session->plugin();
        patchGate("OUT_TRIGG_CLAVIER");
        plugin->setParameter(kVca1Input, static_cast<float>(outputJack("OUT_OSC1_SAW")));
        // Fastest attack and release, full sustain and level: notes start and
        // stop within a few milliseconds.
        plugin->setParameter(kVca1Attack, 0.0f);
        plugin->setParameter(kVca1Release, 0.0f);
        plugin->setParameter(kVca1Sustain, 1.0f);
        plugin->setParameter(kVca1Level, 1.0f);
    }
    void openPlugin() { openPlugin(host); }
    void TearDown() override {
        plugin = nullptr;
        session.reset();
        PrivateDataFolder::TearDown();
    }

    void patchGate(const char* output) {
        plugin->setParameter(kVca1EnvelopeGate, static_cast<float>(outputJack(output)));
    }

    // Renders `frames` frames in host blocks of `block`, handing each block the
    // scheduled events that fall in it; returns the left channel.
    std::vector<float> render(long frames, int block, const std::vector<MidiAt>& schedule = {}) {
        std::vector<float> out(static_cast<std::size_t>(frames));
        std::vector<float> left(static_cast<std::size_t>(block)), right(left), inL(left), inR(left);
        float* outputs[2] = {left.data(), right.data()};
        float* inputs[2] = {inL.data(), inR.data()};
        for (long start = 0; start < frames; start += block) {
            const int n = static_cast<int>(std::min<long>(block, frames - start));
            std::vector<MidiAt> due;
            for (const MidiAt& m : schedule)
                if (m.frame >= start && m.frame < start + n) due.push_back(m);
            if (!due.empty()) {
                MidiList list(due, start);
                plugin->processEvents(list.get());
            }
            plugin->processReplacing(inputs, outputs, n);
            std::copy(left.begin(), left.begin() + n, out.begin() + start);
        }
        return out;
    }

    // Hands a list to processEvents now, offsets as given.
    void send(const std::vector<MidiAt>& items) {
        MidiList list(items);
        plugin->processEvents(list.get());
    }

    // The first frame whose magnitude exceeds `threshold`, -1 when none does.
    static long onset(const std::vector<float>& x, float threshold = 1e-6f) {
        for (std::size_t i = 0; i < x.size(); ++i)
            if (std::fabs(x[i]) > threshold) return static_cast<long>(i);
        return -1;
    }

    // Fundamental frequency from the period between rising zero crossings of
    // the signal with its mean taken out (a saw crosses upward once a cycle).
    static double frequency(const std::vector<float>& x, std::size_t from, std::size_t to) {
        double mean = 0.0;
        for (std::size_t i = from; i < to; ++i) mean += x[i];
        mean /= double(to - from);
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (std::size_t i = from + 1; i < to; ++i) {
            const double a = x[i - 1] - mean, b = x[i] - mean;
            if (a < 0.0 && b >= 0.0) {
                const double at = double(i - 1) + a / (a - b);
                if (first < 0.0) first = at;
                last = at;
                ++crossings;
            }
        }
        return crossings > 1 ? kRate * (crossings - 1) / (last - first) : 0.0;
    }

    Vst2HostCallback host;
    std::unique_ptr<Vst2Session> session;
    Vst2Plugin* plugin = nullptr;  // the session's
};

}  // namespace ostinar::test
