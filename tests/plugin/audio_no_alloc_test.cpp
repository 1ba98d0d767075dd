// The audio callbacks never allocate: every operator new (and, outside
// sanitizer builds, every malloc family call) made on the armed thread is
// counted while the plug-in takes MIDI of every kind and renders with it, and
// while a host thread restores and reads state beside it. Other threads (the
// program-change worker, the host thread) are not counted: they may. Run this
// file in the thread-sanitizer build too: the host thread, the worker and the
// render meet on the same instance.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "controlmap/control_map_state.h"
#include "midi_object_rig.h"
#include "support/counting_allocator.h"
#include "plugin/params/parameter_names.h"

namespace ostinar::test {
namespace {

// Drives a plug-in instance through its MIDI and render calls inside short armed scopes, sums what
// each scope counted and expects a sum of zero. MIDI lists, sample buffers and pointer arrays are
// built before a scope opens, so a count can only come from the calls under test. The first test
// shows that the counter reacts at all; without it, a dead counter would let the others pass.
class AudioNoAlloc : public PluginObjectRig {};

TEST_F(AudioNoAlloc, CounterSeesAnAllocationWhenOneIsMade) {
    ArmedCount armed;
    auto* p = new int(3);
    // The language lets a compiler drop a new and delete pair whose memory goes unused; passing
    // the pointer on keeps the allocation real.
    keepAllocation(p);
    EXPECT_GE(armed.count(), 1);
    delete p;
}

TEST_F(AudioNoAlloc, ProcessEventsAndRenderNeverAllocate) {
    writeLibrary({{"Factory FACTORY", {{"Basses", {"One", "Two"}}}}});
    create();
    // Patch parameters take the jack's number itself as a float, not a position between 0 and 1.
    plugin->setParameter(param::IN_TRIGG_ADSR_VCA1, static_cast<float>(outputJack("OUT_TRIGG_CLAVIER")));
    plugin->setParameter(param::INPUT_VCA1, static_cast<float>(outputJack("OUT_OSC1_SAW")));
    host.setPlaying(true);
    // Built before arming: the lists are the host's.
    MidiList notes({{0, 0x90, 60, 100},
                    {13, 0x90, 64, 90},
                    {300, 0x80, 60, 0},
                    {301, 0xB0, 123, 0},
                    {5000, 0x90, 70, 100}});
    // All at offset 0, so they fall inside even the one-frame block. In the notes above, offset
    // 5000 lies beyond every block size used below.
    MidiList controls({{0, 0xB0, 1, 90},
                       {0, 0xB0, 7, 100},
                       {0, 0xB0, 64, 127},
                       {0, 0xB0, 0, 1},
                       {0, 0xB0, 32, 1},
                       {0, 0xE0, 0, 0x50},
                       {0, 0xA0, 64, 50},
                       {0, 0xD0, 40, 0},
                       {0, 0xC0, 1, 0},
                       {0, 0xFA, 0, 0},
                       {0, 0xFC, 0, 0},
                       {0, 0xF8, 0, 0},
                       {0, 0xB0, 64, 0}});
    std::vector<float> left(4096), right(4096), inL(4096, 0.1f), inR(inL);
    float* outputs[2] = {left.data(), right.data()};
    float* inputs[2] = {inL.data(), inR.data()};
    long allocations = 0;
    // Sizes around the engine's 44-frame block: two below it, one equal, and two that leave a
    // remainder (512 is 11 blocks and 28 frames). 4096 is also the buffers' length, so a larger
    // size needs larger buffers.
    for (int size : {1, 37, 44, 512, 4096}) {
        for (double tempo : {120.0, 97.0, 400.0}) {
            host.setTempo(tempo);
            host.setSamplePosition(size * 1000.0);
            ArmedCount armed;
            plugin->processEvents(notes.get());
            plugin->processEvents(controls.get());
            plugin->processReplacing(inputs, outputs, size);
            // The accumulating VST 2 call adds to the outputs instead of overwriting them; both
            // render entries are held to the rule.
            plugin->process(inputs, outputs, size);
            allocations += armed.count();
        }
    }
    EXPECT_EQ(allocations, 0);
}

TEST_F(AudioNoAlloc, ControllersNrpnsAndLearningNeverAllocate) {
    restartWithControlMap(R"(<control type="cc" id="7"><entry param="6" min="0" max="1"/></control>)"
                          R"(<control type="nrpn" id="130"><entry param="7" min="1" max="0"/></control>)");
    ControlMapState& maps = plugin->controlMaps().state();
    // The parameter is chosen before learning starts, so the first message to meet the mode
    // already has a target.
    maps.selectLearnParameter(12);
    maps.setLearnMode(true);
    // 99 and 98 select an NRPN, 6 and 38 set its data, 96 steps it up; 101 and 100 at zero then
    // select RPN 0, the pitch bend range. 8 and 9 have no entry in the map.
    MidiList stream({{0, 0xB0, 7, 90},
                     {0, 0xB0, 99, 0},
                     {0, 0xB0, 98, 2},
                     {0, 0xB0, 6, 64},
                     {0, 0xB0, 38, 1},
                     {0, 0xB0, 6, 65},
                     {0, 0xB0, 96, 1},
                     {0, 0xB0, 101, 0},
                     {0, 0xB0, 100, 0},
                     {0, 0xB0, 6, 24},
                     {0, 0xB0, 8, 3},
                     {0, 0xB0, 9, 4}});
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    long allocations = 0;
    for (int round = 0; round < 40; ++round) {
        ArmedCount armed;
        plugin->processEvents(stream.get());
        plugin->processReplacing(nullptr, outputs, 512);
        // Read before the drain below, which runs on this same thread while the scope is still
        // armed.
        allocations += armed.count();
        // The editor's drain beside it may allocate: it is not counted.
        if (round % 10 == 9) maps.processPendingAssignments();
    }
    EXPECT_EQ(allocations, 0);
    // A stream that taught the map nothing would pass the zero check as well.
    EXPECT_GE(maps.controllerOf(12), 8) << "learning ran";
}

TEST_F(AudioNoAlloc, HostThreadCallsBesideRenderAndProgramChangesNeverMakeTheRenderAllocate) {
    writeLibrary({{"Factory FACTORY", {{"Basses", {"One", "Two", "Three"}}}}});
    create();
    AEffect* effect = plugin->getAeffect();
    const auto dispatch = [effect](VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr) {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    };
    void* data = nullptr;
    const auto size = static_cast<std::size_t>(dispatch(effGetChunk, 0, 0, &data));
    ASSERT_GT(size, 0u);
    // Copied at once, because the chunk's memory belongs to the plug-in and later effGetChunk
    // calls come from another thread.
    const std::vector<char> state(static_cast<const char*>(data), static_cast<const char*>(data) + size);

    std::atomic<bool> stop{false};
    std::atomic<long> hostCalls{0};
    std::thread hostThread([&] {
        std::vector<char> chunk = state;
        for (int round = 0; !stop.load(); ++round) {
            dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
            dispatch(effSetProgram, 0, 0, nullptr);
            // Seven rounds together reach all ids from 0 to 343: round 0 sets 0, 7, ... 343, round
            // 1 sets 1, 8, ... 337.
            for (VstInt32 id = round % 7; id < 344; id += 7)
                effect->setParameter(effect, id, static_cast<float>(round % 10) * 0.1f);
            void* out = nullptr;
            dispatch(effGetChunk, 0, 0, &out);
            hostCalls.fetch_add(1);
        }
    });

    MidiList programs[3] = {MidiList({{0, 0xC0, 0, 0}, {0, 0x90, 60, 100}, {100, 0xE0, 0, 0x60}}),
                            MidiList({{0, 0xC0, 1, 0}, {3, 0x80, 60, 0}, {9, 0xB0, 1, 64}}),
                            MidiList({{0, 0xC0, 2, 0}, {0, 0x90, 67, 90}, {200, 0xB0, 123, 0}})};
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    long allocations = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Runs for three seconds, and longer on a slow build until the host thread has finished ten
    // rounds, so that the two really overlap.
    for (int block = 0; std::chrono::steady_clock::now() < until || hostCalls.load() < 10; ++block) {
        ArmedCount armed;
        // Blocks 0, 16 and 32 send lists 0, 1 and 2, and block 48 starts over; the blocks between
        // render while the worker may still be busy.
        if (block % 16 == 0) plugin->processEvents(programs[(block / 16) % 3].get());
        plugin->processReplacing(nullptr, outputs, 256);
        allocations += armed.count();
    }
    // No fatal assertion may stand between the thread's start and its join: leaving the test with
    // a joinable std::thread ends the process.
    stop.store(true);
    hostThread.join();
    EXPECT_EQ(allocations, 0);
}

}  // namespace
}  // namespace ostinar::test
