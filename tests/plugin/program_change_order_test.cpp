// MIDI after a program change lands on the loaded preset: live, the events
// behind the change wait until the worker's load has landed; rendering to a
// file, the load is awaited inside the callback, so a render with program
// changes comes out the same every time and equal to loading in place. A bank
// select moves only the selection and never silences a block; a chunk the host
// restores after a program change stands, wherever the change's load has got to.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio_host_rig.h"
#include "preset_fixture.h"

namespace ostinar::test {
namespace {

constexpr int kBlock = 256;
constexpr VstInt32 kPitchBend = 243;

class ProgramChangeOrder : public FixturePresets {
protected:
    void SetUp() override {
        FixturePresets::SetUp();
        // Presets that sound: the keyboard gate opens VCA 1 on oscillator 1's saw,
        // at a volume of the preset's own.
        writeFixtureLibrary({{3}}, [](ProgramRecord& record) {
            record.setValue(kMarkerId, volume(record.value(kMarkerId)));
            record.setValue(699, static_cast<float>(outputJack("OUT_TRIGG_CLAVIER")));
            record.setValue(660, static_cast<float>(outputJack("OUT_OSC1_SAW")));
            record.setValue(0, 0.0f);
            record.setValue(5, 1.0f);
        });
    }

    static float volume(float marker) { return 0.6f + 10.0f * marker; }

    Instance started() {
        Instance plugin = create();
        host.attach(plugin->getAeffect());
        plugin->resume();
        return plugin;
    }

    static void block(COstinar& plugin, std::vector<float>& out) {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        plugin.processReplacing(nullptr, outputs, kBlock);
        out.insert(out.end(), left.begin(), left.end());
    }

    // Renders the schedule in blocks of 256 frames. With `inPlace`, a program
    // change (always first in its block here) is made by selecting the preset
    // directly before the block's events, as a load in place would.
    std::vector<float> renderSchedule(const std::vector<MidiAt>& schedule, long frames, bool inPlace) {
        Instance plugin = started();
        std::vector<float> out;
        for (long start = 0; start < frames; start += kBlock) {
            std::vector<MidiAt> due;
            for (const MidiAt& m : schedule) {
                if (m.frame < start || m.frame >= start + kBlock) continue;
                if (inPlace && (m.status & 0xF0) == 0xC0) {
                    plugin->selectPresetIndex(m.data1);
                } else {
                    due.push_back(m);
                }
            }
            if (!due.empty()) {
                MidiList list(due, start);
                plugin->processEvents(list.get());
            }
            block(*plugin, out);
        }
        return out;
    }

    // Ten renders of the schedule, each sample for sample the expected one.
    void expectEveryRunEquals(const std::vector<MidiAt>& schedule, long frames,
                              const std::vector<float>& expected) {
        for (int run = 0; run < 10; ++run) {
            SCOPED_TRACE(run);
            EXPECT_TRUE(renderSchedule(schedule, frames, false) == expected);
        }
    }
};

TEST_F(ProgramChangeOrder, OfflineRenderWithProgramChangesIsTheSameEveryTimeAndEqualsLoadingInPlace) {
    host.setProcessLevel(kVstProcessLevelOffline);
    const std::vector<MidiAt> schedule = {
        {0, 0x90, 60, 100},
        {40 * kBlock, 0xC0, 1, 0},
        {40 * kBlock + 10, 0xE0, 0x7F, 0x7F},
        {40 * kBlock + 10, 0x90, 64, 100},
        {80 * kBlock, 0xC0, 2, 0},
        {80 * kBlock + 3, 0x90, 67, 100},
        {80 * kBlock + 3, 0xE0, 0, 0x40},
        {120 * kBlock, 0xC0, 0, 0},
        {120 * kBlock, 0x90, 72, 90},
    };
    const long frames = 160 * kBlock;
    const std::vector<float> inPlace = renderSchedule(schedule, frames, true);
    ASSERT_GT(rms(inPlace, 150 * kBlock), 1e-3) << "the last preset sounds";
    expectEveryRunEquals(schedule, frames, inPlace);
}

// A bank select only moves the selection: an offline render with bank selects is the render of
// its notes alone, every time (no block silenced while the selection moves).
TEST_F(ProgramChangeOrder, OfflineRenderWithBankSelectsIsTheSameEveryTimeAndEqualsTheNotesAlone) {
    host.setProcessLevel(kVstProcessLevelOffline);
    const std::vector<MidiAt> notes = {{0, 0x90, 60, 100}, {70 * kBlock + 5, 0x90, 67, 100}};
    std::vector<MidiAt> schedule = notes;
    for (int i = 1; i <= 12; ++i) {
        const long at = i * 10L * kBlock + (i % 3) * 7;
        schedule.push_back({at, 0xB0, 0, static_cast<unsigned char>(1 + i % 2)});
        schedule.push_back({at + 1, 0xB0, 32, 1});
    }
    const long frames = 130 * kBlock;
    const std::vector<float> alone = renderSchedule(notes, frames, false);
    ASSERT_GT(rms(alone, 120 * kBlock), 1e-3) << "the notes sound to the end";
    expectEveryRunEquals(schedule, frames, alone);
}

// The events before a program change in the same block take effect before the
// load, which starts the loaded preset from silence: a note sent just before
// the change is gone with the old sound, one sent just after plays the new one.
TEST_F(ProgramChangeOrder, AProgramChangeOvertakesNoNoteSentBeforeIt) {
    host.setProcessLevel(kVstProcessLevelOffline);
    struct Case {
        const char* name;
        std::vector<MidiAt> events;
        bool sounds;
    };
    const Case cases[] = {
        {"note before", {{kBlock, 0x90, 60, 100}, {kBlock + 10, 0xC0, 1, 0}}, false},
        {"note after", {{kBlock, 0xC0, 1, 0}, {kBlock + 10, 0x90, 60, 100}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> out = renderSchedule(c.events, 20 * kBlock, false);
        if (c.sounds) {
            EXPECT_GT(rms(out, 10 * kBlock), 1e-3);
        } else {
            EXPECT_LT(rms(out, 10 * kBlock), 1e-6);
        }
    }
}

// Of a MIDI program change and a chunk the host restores, the later call wins, whether or not the
// change's load is still running (callbacks as fast as they come, so the worker may not have started).
TEST_F(ProgramChangeOrder, OfAProgramChangeAndARestoredChunkTheLaterCallWins) {
    constexpr float kChunkMarker = 0.123f;
    std::vector<char> chunk;
    {
        Instance source = started();
        source->setParameter(kMarkerId, kChunkMarker);
        void* data = nullptr;
        const VstInt32 size = source->getChunk(&data, false);
        ASSERT_GT(size, 0);
        chunk.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    }
    for (bool chunkLast : {true, false}) {
        for (int run = 0; run < 8; ++run) {
            SCOPED_TRACE(::testing::Message()
                         << (chunkLast ? "chunk last" : "program change last") << ", run " << run);
            Instance plugin = started();
            std::vector<float> out;
            MidiList change({{0, 0xC0, 1, 0}});
            if (!chunkLast) plugin->setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);
            plugin->processEvents(change.get());
            block(*plugin, out);
            if (chunkLast) plugin->setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (plugin->isProgramChangeLoading() && std::chrono::steady_clock::now() < deadline)
                block(*plugin, out);
            ASSERT_FALSE(plugin->isProgramChangeLoading());
            EXPECT_EQ(plugin->getParameter(kMarkerId), chunkLast ? kChunkMarker : volume(marker(0, 0, 1)));
        }
    }
}

TEST_F(ProgramChangeOrder, LiveEventsAfterAProgramChangeWaitForTheLoadAndThenTakeEffect) {
    Instance plugin = started();
    std::vector<float> out;
    MidiList list({{0, 0xC0, 1, 0}, {0, 0xE0, 0x7F, 0x7F}, {5, 0x90, 64, 100}});
    plugin->processEvents(list.get());
    for (int i = 0; i < 4000 && plugin->isProgramChangeLoading(); ++i) {
        block(*plugin, out);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(plugin->isProgramChangeLoading());
    EXPECT_EQ(plugin->getParameter(kMarkerId), volume(marker(0, 0, 1))) << "the preset asked for is loaded";
    out.clear();
    for (int i = 0; i < 40; ++i) block(*plugin, out);
    EXPECT_EQ(plugin->getParameter(kPitchBend), 16383.0f / 16384.0f) << "the bend after the change is kept";
    EXPECT_GT(rms(out, 20 * kBlock), 1e-3) << "the note after the change sounds on the new preset";
}

}  // namespace
}  // namespace ostinar::test
