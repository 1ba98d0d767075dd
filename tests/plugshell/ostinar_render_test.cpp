// The instrument through Plugshell: the same notes, parameters, block sizes
// and transport rendered through the fake AAX host and straight through
// Ostinar.so's own entry give the same samples; states restored from a host
// thread while the audio thread renders leave no race.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/support/aax_host/direct_vst2.h"
#include "plugshell/algorithm_context.h"
#include "plugshell/plugshell_config.h"
#include "plugshell/plugshell_parameters.h"
#include "tests/plugshell/plugshell_test_support.h"
#include "tests/support/aax_host/fake_algorithm.h"
#include "tests/support/factory_state.h"

namespace ostinar::test {
namespace {

constexpr float kRate = 48000.0f;
constexpr double kTempo = 120.0;
constexpr int kFrames = 48000;
constexpr int kBlockSizes[] = {512, 64, 100, 333};

struct NoteAt {
    int frame;
    std::uint8_t status, key, velocity;
};
constexpr NoteAt kNotes[] = {
    {1000, 0x90, 60, 100}, {5003, 0x90, 64, 90}, {9100, 0x90, 67, 110},
    {30000, 0x80, 60, 0},  {36000, 0x80, 64, 0}, {40000, 0x80, 67, 0},
};
struct ParameterChange {
    int index;
    float value;
};
constexpr ParameterChange kChanges[] = {{12, 0.3f}, {40, 0.7f}, {100, 0.2f}};

std::int64_t ticksAt(int frame) {
    return std::int64_t(double(frame) / kRate * kTempo / 60.0 * kAAXTicksPerQuarter);
}

// The notes of the block from `start` for `n` frames, as packets.
std::vector<AAX_CMidiPacket> packetsIn(int start, int n) {
    std::vector<AAX_CMidiPacket> packets;
    for (const NoteAt& note : kNotes)
        if (note.frame >= start && note.frame < start + n)
            packets.push_back(
                midiPacket(std::uint32_t(note.frame - start), note.status, note.key, note.velocity));
    return packets;
}

struct Render {
    std::vector<float> left, right;
    bool stemsSilent = true;
};

Render renderThroughPlugshell(InstallTree& tree, const std::vector<std::uint8_t>& state) {
    FakeAaxInstance& instance = tree.newInstance();
    std::vector<std::uint8_t> record(state);
    record.resize(state.size() + 60, 0);
    if (instance.restoreChunk(cWrapper_ProductID, std::int32_t(record.size()), record) != AAX_SUCCESS)
        throw std::runtime_error("state refused");
    for (const ParameterChange& change : kChanges)
        instance.automate(std::to_string(change.index), double(change.value));
    FakeAlgorithm algorithm(instance, *tree.host().component(), 512);
    algorithm.sampleRate = kRate;
    algorithm.transport.tempo = kTempo;
    Render out;
    int block = 0;
    for (int start = 0; start < kFrames; ++block) {
        const int n = std::min(kBlockSizes[block % 4], kFrames - start);
        algorithm.midiIn.setPackets(packetsIn(start, n));
        algorithm.transport.sample = start;
        algorithm.transport.ticks = ticksAt(start);
        algorithm.render(n);
        out.left.insert(out.left.end(), algorithm.outputs[0].begin(), algorithm.outputs[0].begin() + n);
        out.right.insert(out.right.end(), algorithm.outputs[1].begin(), algorithm.outputs[1].begin() + n);
        for (int c = 2; c < kOutputChannels; ++c)
            for (int i = 0; i < n; ++i)
                out.stemsSilent =
                    out.stemsSilent && algorithm.outputs[std::size_t(c)][std::size_t(i)] == 0.0f;
        start += n;
    }
    return out;
}

Render renderDirectly(const std::vector<std::uint8_t>& state) {
    DirectVst2 direct(OSTINAR_SO, 512);
    direct.setChunk(state);
    for (const ParameterChange& change : kChanges) direct.setParameter(change.index, change.value);
    FakeTransport transport;
    transport.tempo = kTempo;
    Render out;
    int block = 0;
    for (int start = 0; start < kFrames; ++block) {
        const int n = std::min(kBlockSizes[block % 4], kFrames - start);
        transport.sample = start;
        transport.ticks = ticksAt(start);
        direct.render(n, kRate, transport, packetsIn(start, n));
        out.left.insert(out.left.end(), direct.output(0).begin(), direct.output(0).begin() + n);
        out.right.insert(out.right.end(), direct.output(1).begin(), direct.output(1).begin() + n);
        start += n;
    }
    return out;
}

double rms(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(to - from));
}

class OstinarRenderTest : public PlugshellTest {
protected:
    OstinarRenderTest() { tree_.placeOstinar(OSTINAR_SO); }
};

TEST_F(OstinarRenderTest, PlugshellRendersTheInstrumentSampleForSampleAsItsOwnEntryDoes) {
    // A sound that sweeps its filters with an LFO through chorus and delay:
    // much of the engine takes part.
    const std::vector<std::uint8_t> state = factoryState("Sweep_Pad");
    const Render through = renderThroughPlugshell(tree_, state);
    const Render direct = renderDirectly(state);
    ASSERT_EQ(through.left.size(), std::size_t(kFrames));
    ASSERT_EQ(direct.left.size(), std::size_t(kFrames));
    // The notes sound, and only once they start.
    EXPECT_EQ(rms(direct.left, 0, 1000), 0.0);
    EXPECT_GT(rms(direct.left, 10000, 30000), 0.01);
    EXPECT_TRUE(through.stemsSilent);
    std::size_t firstDifference = kFrames;
    for (std::size_t i = 0; i < std::size_t(kFrames) && firstDifference == std::size_t(kFrames); ++i)
        if (std::memcmp(&through.left[i], &direct.left[i], sizeof(float)) != 0 ||
            std::memcmp(&through.right[i], &direct.right[i], sizeof(float)) != 0)
            firstDifference = i;
    EXPECT_EQ(firstDifference, std::size_t(kFrames)) << "the renders part at this frame";
}

// Run under the thread sanitizer, this shows the state and the render never
// meet: SetChunk waits for the block under way and blocks meanwhile are silent.
TEST_F(OstinarRenderTest, StatesRestoredWhileTheAudioThreadRendersNeverMeetARender) {
    FakeAaxInstance& instance = tree_.newInstance();
    FakeAlgorithm algorithm(instance, *host().component(), 128);
    algorithm.sampleRate = kRate;
    algorithm.render(128);
    const std::vector<SavedChunk> saved = instance.saveChunks();
    std::vector<std::uint8_t> state;
    for (const SavedChunk& chunk : saved)
        if (chunk.id == cWrapper_ProductID) state = chunk.data;
    ASSERT_FALSE(state.empty());

    std::atomic<bool> done{false};
    std::atomic<int> restored{0};
    std::thread restorer([&] {
        while (!done.load()) {
            instance.restoreChunk(cWrapper_ProductID, std::int32_t(state.size()), state);
            restored.fetch_add(1);
        }
    });
    bool finite = true;
    int blocks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((blocks < 300 || restored.load() < 10) && std::chrono::steady_clock::now() < deadline) {
        algorithm.midiIn.setPackets(
            blocks % 20 == 0 ? std::vector<AAX_CMidiPacket>{midiPacket(5, 0x90, 48 + blocks % 24, 100)}
                             : std::vector<AAX_CMidiPacket>{});
        algorithm.render(128);
        for (const auto& channel : algorithm.outputs)
            for (int i = 0; i < 128; ++i) finite = finite && std::isfinite(channel[std::size_t(i)]);
        ++blocks;
    }
    done.store(true);
    restorer.join();
    EXPECT_TRUE(finite);
    EXPECT_GE(restored.load(), 10);
    EXPECT_GE(blocks, 300);
}

}  // namespace
}  // namespace ostinar::test
