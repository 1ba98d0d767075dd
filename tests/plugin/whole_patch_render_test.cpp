// The benchmark patches through the instrument's entry with a chord of 32 held notes: the render
// is the same, sample for sample, from one run to the next and whatever block size the host asks
// for, and every patch sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"
#include "plugin_test_support.h"
#include "tools/bench-patches/bench_patches.h"

namespace ostinar {
namespace {

constexpr int kRate = 44100;
constexpr int kFrames = 16000;  // long enough for the delay's first repeats on the left
constexpr int kHeldNotes = 32;

struct Render {
    std::vector<float> left, right;
};

Render render(const std::string& patch, int block) {
    Vst2HostCallback host;
    host.setSampleRate(kRate);
    host.setBlockSize(block);
    Vst2Plugin plugin(OSTINAR_SO, host);
    plugin.open();
    plugin.setSampleRate(static_cast<float>(kRate));
    plugin.setBlockSize(block);
    plugin.setChunk(benchpatch::benchChunk(patch), true);
    plugin.resume();
    host.setPlaying(true);

    std::vector<VstMidiEvent> notes(kHeldNotes);
    std::vector<VstIntPtr> storage(2 + kHeldNotes + 2);  // VstEvents ends in a host-sized pointer array
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = kHeldNotes;
    for (int n = 0; n < kHeldNotes; ++n) {
        notes[n] = VstMidiEvent{};
        notes[n].type = kVstMidiType;
        notes[n].byteSize = sizeof(VstMidiEvent);
        notes[n].midiData[0] = static_cast<char>(0x90);
        notes[n].midiData[1] = static_cast<char>(benchpatch::kFirstHeldNote + n);
        notes[n].midiData[2] = 100;
        list->events[n] = reinterpret_cast<VstEvent*>(&notes[n]);
    }
    plugin.processEvents(list);

    Render r{std::vector<float>(kFrames), std::vector<float>(kFrames)};
    std::vector<float> silence(static_cast<std::size_t>(block), 0.0f);
    float* ins[] = {silence.data(), silence.data()};
    for (int at = 0; at < kFrames; at += block) {
        const int frames = std::min(block, kFrames - at);
        float* outs[] = {r.left.data() + at, r.right.data() + at};
        plugin.processReplacing(ins, outs, frames);
    }
    plugin.close();
    return r;
}

// The first sample where two renders differ, or -1.
int firstDifference(const Render& a, const Render& b) {
    for (int i = 0; i < kFrames; ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i]) return i;
    return -1;
}

class WholePatchRender : public test::PrivateDataFolder, public ::testing::WithParamInterface<std::string> {};

TEST_P(WholePatchRender, SameSamplesAgainAndInEveryHostBlockSize) {
    const Render reference = render(GetParam(), 512);
    float peak = 0.0f;
    for (int i = kFrames / 2; i < kFrames; ++i)
        peak = std::max({peak, std::fabs(reference.left[i]), std::fabs(reference.right[i])});
    EXPECT_GT(peak, 0.01f) << "the held chord is silent";

    EXPECT_EQ(firstDifference(reference, render(GetParam(), 512)), -1) << "a second run differs";
    for (int block : {4096, 37, 1})
        EXPECT_EQ(firstDifference(reference, render(GetParam(), block)), -1) << "host blocks of " << block;
}

std::vector<std::string> patchNames() {
    std::vector<std::string> names;
    for (const auto& design : benchpatch::benchPatches()) names.emplace_back(design.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(BenchPatches, WholePatchRender, ::testing::ValuesIn(patchNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ostinar
