// Every MIDI event, whatever its kind, takes effect in the order the host sent
// it and at the first engine block that starts at or after its frame, so the
// same MIDI renders the same at any host block size: a pedal pressed just
// after a key went up in the same host block does not catch that key, and a
// bend, the wheel, pressure or a mapped controller sent after a note never
// acts before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "audio_host_rig.h"

namespace ostinar::test {
namespace {

constexpr int kHostBlocks[] = {37, 64, 512, 1024, 4096};
constexpr long kSecond = 44100;
// Not a multiple of any host or engine block: the event falls inside one.
constexpr long kEventFrame = 10007;
constexpr VstInt32 kBendRange = 344;

// The frame where two renders first differ, -1 when they never do.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

class MidiEventOrder : public AudioHostRig {
protected:
    // A fresh instance with VCA 1 fed by `vcaInput`, rendering the schedule.
    std::vector<float> renderWith(const char* vcaInput, long frames, int block,
                                  const std::vector<MidiAt>& schedule) {
        openPlugin();
        plugin->setParameter(kVca1Input, static_cast<float>(outputJack(vcaInput)));
        plugin->setParameter(kBendRange, 12.0f / 48.0f);
        return render(frames, block, schedule);
    }
};

// A controller sent 100 frames after a note, in the same host block at 512
// frames and above: it changes the output from the engine block at or after
// its frame on (or the next, where the engine glides the control), never
// earlier, and the render is the same sample for sample at every host block
// size. (Pressure reaches only a voice already sounding, so the note leads
// it by more than an engine block.)
TEST_F(MidiEventOrder, AControllerActsAtItsOwnFrameAtEveryHostBlockSize) {
    struct Case {
        const char* name;
        const char* vcaInput;
        MidiAt controller;
    };
    const Case cases[] = {
        {"pitch bend", "OUT_OSC1_SAW", {kEventFrame, 0xE0, 0x7F, 0x7F}},
        {"mod wheel", "OUT_MOLETTE", {kEventFrame, 0xB0, 1, 127}},
        {"channel pressure", "OUT_AFTER_TOUCH", {kEventFrame, 0xD0, 100, 0}},
        {"key pressure", "OUT_AFTER_TOUCH", {kEventFrame, 0xA0, 60, 100}},
    };
    const long frames = kEventFrame + 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MidiAt note{kEventFrame - 100, 0x90, 60, 100};
        std::vector<float> reference;
        for (int block : kHostBlocks) {
            SCOPED_TRACE(block);
            const std::vector<float> without = renderWith(c.vcaInput, frames, block, {note});
            const std::vector<float> with = renderWith(c.vcaInput, frames, block, {note, c.controller});
            const long acts = firstDifference(with, without);
            EXPECT_GE(acts, kEventFrame);
            EXPECT_LT(acts, kEventFrame + 2 * kEngineBlock);
            EXPECT_GT(rms(with, static_cast<std::size_t>(kEventFrame + kEngineBlock)), 0.01);
            if (reference.empty()) {
                reference = with;
            } else {
                EXPECT_EQ(firstDifference(with, reference), -1);
            }
        }
    }
}

// A pedal pressed 5 ms after a key went up holds nothing; pressed 5 ms before,
// it holds the key. Key-up and pedal share a host block at every size above
// 221 frames.
TEST_F(MidiEventOrder, ThePedalHoldsOnlyTheKeysStillDownWhenItIsPressed) {
    struct Case {
        const char* name;
        long pedalFrame;
        bool held;
    };
    const long keyUp = kSecond;
    const Case cases[] = {{"pedal after key-up", keyUp + 220, false},
                          {"pedal before key-up", keyUp - 220, true}};
    const long frames = static_cast<long>(2.9 * kSecond);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MidiAt> schedule = {
            {441, 0x90, 60, 100}, {keyUp, 0x80, 60, 0}, {c.pedalFrame, 0xB0, 64, 127}};
        // A host hands each block's events in frame order.
        std::sort(schedule.begin(), schedule.end(),
                  [](const MidiAt& a, const MidiAt& b) { return a.frame < b.frame; });
        std::vector<float> reference;
        for (int block : kHostBlocks) {
            SCOPED_TRACE(block);
            const std::vector<float> out = renderWith("OUT_OSC1_SAW", frames, block, schedule);
            const double after = rms(out, static_cast<std::size_t>(1.5 * kSecond));
            if (c.held) {
                EXPECT_GT(after, 0.05);
            } else {
                EXPECT_LT(after, 1e-4);
            }
            if (reference.empty()) {
                reference = out;
            } else {
                EXPECT_EQ(firstDifference(out, reference), -1);
            }
        }
    }
}

class MappedControllerOrder : public MidiEventOrder {
protected:
    void SetUp() override {
        MidiEventOrder::SetUp();
        // Controller 7 turns VCA 1's level, gliding one step per engine block.
        writeFile(dataFolder() / "control" / "Rig.xml",
                  R"(<map name="Rig" id="1"><map name="map"><control type="cc" id="7">)"
                  R"(<entry param="6" min="0" max="1"/></control></map></map>)");
    }
};

TEST_F(MappedControllerOrder, AMappedControllerStartsItsGlideAtItsOwnFrame) {
    const long frames = kEventFrame + 8192;
    const std::vector<MidiAt> note = {{kEventFrame - 7, 0x90, 60, 100}};
    std::vector<MidiAt> withController = note;
    withController.push_back({kEventFrame, 0xB0, 7, 0});
    std::vector<float> reference;
    for (int block : kHostBlocks) {
        SCOPED_TRACE(block);
        const std::vector<float> without = renderWith("OUT_OSC1_SAW", frames, block, note);
        const std::vector<float> with = renderWith("OUT_OSC1_SAW", frames, block, withController);
        const long acts = firstDifference(with, without);
        EXPECT_GE(acts, kEventFrame);
        EXPECT_LT(acts, kEventFrame + 2 * kEngineBlock);
        // The level glides down: quieter at the end than the note alone.
        const auto tail = static_cast<std::size_t>(frames - 2048);
        EXPECT_LT(rms(with, tail), 0.9 * rms(without, tail));
        if (reference.empty()) {
            reference = with;
        } else {
            EXPECT_EQ(firstDifference(with, reference), -1);
        }
    }
}

// One host block with far more events than the queue holds: the oldest act
// early to make room, but none is lost and the last ones still act at their
// frames, after the ones before them.
TEST_F(MidiEventOrder, AHostBlockWithMoreEventsThanTheQueueHoldsLosesNone) {
    constexpr int kBlock = 4096;
    std::vector<MidiAt> schedule = {{0, 0x90, 60, 100}};
    // Low pressures, about twice what the queue holds, all before frame 2001.
    for (long i = 0; i < 2000; ++i) schedule.push_back({1 + i, 0xD0, static_cast<unsigned char>(i % 20), 0});
    constexpr long kLoud = 3500;
    schedule.push_back({kLoud, 0xD0, 127, 0});
    constexpr long kKeyUp = 4000;
    schedule.push_back({kKeyUp, 0x80, 60, 0});
    const std::vector<float> out = renderWith("OUT_AFTER_TOUCH", 3 * kBlock, kBlock, schedule);
    // Full pressure (gliding up) from its frame on, far above the low values before it.
    const double before = rms(out, 2100, kLoud);
    const double loud = rms(out, kLoud + 2 * kEngineBlock, kKeyUp);
    EXPECT_GT(loud, 0.05);
    EXPECT_GT(loud, 2.0 * before);
    // The key-up behind them all still closes the gate.
    EXPECT_LT(rms(out, 2 * kBlock, 3 * kBlock), 1e-5);
}

}  // namespace
}  // namespace ostinar::test
