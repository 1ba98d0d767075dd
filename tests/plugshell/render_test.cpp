// Plugshell's render callback through the fake AAX host with the fixture
// plug-in: master bypass, silence where nothing may render, every stem
// written in every case, the calls the plug-in sees around each block (rate
// changes, MIDI packets, transport) and blocks of several instances.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "plugshell/algorithm_context.h"
#include "plugshell/plugshell_config.h"
#include "plugshell/plugshell_parameters.h"
#include "tests/plugshell/plugshell_test_support.h"
#include "tests/support/aax_host/fake_algorithm.h"

namespace ostinar::test {
namespace {

constexpr float kGarbage = 7.25f;
constexpr float kLevel = 0.5f;

bool allEqual(const std::vector<float>& channel, int frames, float value) {
    return std::all_of(channel.begin(), channel.begin() + frames, [value](float x) { return x == value; });
}

void fillOutputs(FakeAlgorithm& algorithm, float value) {
    for (auto& channel : algorithm.outputs) std::fill(channel.begin(), channel.end(), value);
}

// Output channels from `from` on whose first `frames` samples are not all `value`.
std::vector<int> channelsNotAt(const FakeAlgorithm& algorithm, int from, int frames, float value) {
    std::vector<int> out;
    for (int c = from; c < int(algorithm.outputs.size()); ++c)
        if (!allEqual(algorithm.outputs[std::size_t(c)], frames, value)) out.push_back(c);
    return out;
}

class FixtureRenderTest : public PlugshellTest {
protected:
    FixtureRenderTest() : fixture_(OWN_FIXTURE_SO) {
        tree_.placeOstinar(OWN_FIXTURE_SO);
        std::memset(static_cast<void*>(&probe()), 0, sizeof(FixtureProbe));
        probe().level = kLevel;
    }
    FixtureProbe& probe() { return fixture_.probe(); }
    std::unique_ptr<FakeAlgorithm> algorithmOf(FakeAaxInstance& instance, int maxFrames = 512) {
        const FakeComponentDescriptor* component = host().component();
        if (component == nullptr) throw std::runtime_error("no component described");
        return std::make_unique<FakeAlgorithm>(instance, *component, maxFrames);
    }
    // Calls recorded since recording started, with a given opcode or all.
    std::vector<FixtureCall> recorded() const {
        const FixtureProbe& p = fixture_.probe();
        return std::vector<FixtureCall>(p.calls, p.calls + std::min(p.callCount, kFixtureCallCapacity));
    }
    void startRecording() {
        probe().callCount = 0;
        probe().recording = 1;
    }

    FixtureHandle fixture_;
};

TEST_F(FixtureRenderTest, TheContextHasThirtyFourOutputChannelsAndTheEffectInPrivateData) {
    FakeAaxInstance& instance = tree_.newInstance();
    auto algorithm = algorithmOf(instance);
    EXPECT_EQ(algorithm->outputs.size(), std::size_t(kOutputChannels));
    EXPECT_EQ(algorithm->inputs.size(), std::size_t(kInputChannels));
    void* stored = nullptr;
    std::memcpy(&stored, algorithm->privateData(), sizeof stored);
    EXPECT_EQ(stored, &instance.effect());
}

TEST_F(FixtureRenderTest, BypassPassesTheInputAndSilencesTheStemsWithoutThePlugIn) {
    FakeAaxInstance& instance = tree_.newInstance();
    auto algorithm = algorithmOf(instance);
    for (int c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < algorithm->inputs[std::size_t(c)].size(); ++i)
            algorithm->inputs[std::size_t(c)][i] = std::sin(0.01f * float(i) + float(c)) * 0.8f;
    algorithm->midiIn.setPackets({midiPacket(3, 0x90, 60, 100)});
    ASSERT_EQ(instance.automate(kMasterBypassID, 1.0), AAX_SUCCESS);
    startRecording();
    const int processed = probe().processCalls;

    fillOutputs(*algorithm, kGarbage);
    algorithm->render(256);
    EXPECT_EQ(algorithm->port(kFieldBypass), 1);
    for (int c = 0; c < 2; ++c) {
        const auto& in = algorithm->inputs[std::size_t(c)];
        const auto& out = algorithm->outputs[std::size_t(c)];
        EXPECT_EQ(std::memcmp(in.data(), out.data(), 256 * sizeof(float)), 0) << "channel " << c;
        EXPECT_EQ(out[256], kGarbage) << "past the block";
    }
    EXPECT_THAT(channelsNotAt(*algorithm, 2, 256, 0.0f), ::testing::IsEmpty());
    // The plug-in neither renders nor hears the MIDI.
    EXPECT_EQ(probe().processCalls, processed);
    EXPECT_THAT(recorded(), ::testing::IsEmpty());

    // Bypass off: the plug-in renders its level on the main pair, the MIDI
    // arrives and the stems are still zero.
    ASSERT_EQ(instance.automate(kMasterBypassID, 0.0), AAX_SUCCESS);
    fillOutputs(*algorithm, kGarbage);
    algorithm->render(256);
    EXPECT_EQ(probe().processCalls, processed + 1);
    EXPECT_TRUE(allEqual(algorithm->outputs[0], 256, kLevel));
    EXPECT_TRUE(allEqual(algorithm->outputs[1], 256, kLevel));
    EXPECT_THAT(channelsNotAt(*algorithm, 2, 256, 0.0f), ::testing::IsEmpty());
    int midiCalls = 0;
    for (const FixtureCall& call : recorded()) midiCalls += call.opcode == effProcessEvents ? 1 : 0;
    EXPECT_EQ(midiCalls, 1);
}

// The callback run from inside the fixture's effSetChunk: one block while
// the state is being set.
void renderDuringSetChunk(void* algorithm) { static_cast<FakeAlgorithm*>(algorithm)->render(128); }

TEST_F(FixtureRenderTest, WhereNothingMayRenderAllThirtyFourChannelsAreSilent) {
    FakeAaxInstance& instance = tree_.newInstance();
    auto algorithm = algorithmOf(instance);
    const int processed = probe().processCalls;

    // A block that comes while a state is being set.
    probe().duringSetChunk = &renderDuringSetChunk;
    probe().duringSetChunkArgument = algorithm.get();
    fillOutputs(*algorithm, kGarbage);
    probe().chunkSize = 4;
    ASSERT_EQ(instance.restoreChunk(cWrapper_ProductID, 64, std::vector<std::uint8_t>(64, 200)), AAX_SUCCESS);
    probe().duringSetChunk = nullptr;
    EXPECT_EQ(probe().setChunkCalls, 1);
    EXPECT_EQ(probe().processCalls, processed);
    EXPECT_THAT(channelsNotAt(*algorithm, 0, 128, 0.0f), ::testing::IsEmpty());

    // Once it is set, the plug-in renders the level the state gave it.
    algorithm->render(128);
    EXPECT_EQ(probe().processCalls, processed + 1);
    EXPECT_TRUE(allEqual(algorithm->outputs[0], 128, 200.0f / 255.0f));

    // An instance whose private data holds no parameters object, and one
    // given no private data at all: left unwritten, the host's buffers
    // would play whatever they last held.
    for (const bool noPrivateData : {false, true}) {
        SCOPED_TRACE(noPrivateData ? "no private data" : "no parameters object");
        if (noPrivateData)
            algorithm->clearField(kFieldPrivateData);
        else
            std::memset(algorithm->privateData(), 0, sizeof(void*));
        fillOutputs(*algorithm, kGarbage);
        algorithm->render(128);
        EXPECT_EQ(probe().processCalls, processed + 1);
        EXPECT_THAT(channelsNotAt(*algorithm, 0, 128, 0.0f), ::testing::IsEmpty());
    }
}

// Run under the thread sanitizer, this also shows that the state the
// plug-in's effSetChunk writes and the level its render reads never race.
TEST_F(FixtureRenderTest, StatesRestoredWhileTheAudioThreadRendersNeverMeetABlock) {
    FakeAaxInstance& instance = tree_.newInstance();
    auto algorithm = algorithmOf(instance, 64);
    algorithm->render(64);
    std::atomic<bool> done{false};
    std::thread restorer([&] {
        for (std::uint8_t first = 51; !done.load(); first = first == 51 ? 102 : 51) {
            instance.restoreChunk(cWrapper_ProductID, 64, std::vector<std::uint8_t>(64, first));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    int silent = 0;
    int rendered = 0;
    int wrong = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((silent < 50 || rendered < 50) && std::chrono::steady_clock::now() < deadline) {
        fillOutputs(*algorithm, kGarbage);
        algorithm->render(64);
        const float level = algorithm->outputs[0][0];
        const bool known =
            level == 0.0f || level == kLevel || level == 51.0f / 255.0f || level == 102.0f / 255.0f;
        const bool whole = channelsNotAt(*algorithm, 2, 64, 0.0f).empty() &&
                           allEqual(algorithm->outputs[0], 64, level) &&
                           allEqual(algorithm->outputs[1], 64, level);
        if (!known || !whole) ++wrong;
        ++(level == 0.0f ? silent : rendered);
    }
    done.store(true);
    restorer.join();
    EXPECT_EQ(std::atomic_ref<int>(probe().renderedDuringSetChunk).load(), 0);
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(silent, 50);
    EXPECT_GE(rendered, 50);
}

TEST_F(FixtureRenderTest, ARefusedPlugInGivesSilenceOnEveryChannel) {
    InstallTree foreignTree(temp_ / "foreign");
    foreignTree.placeOstinar(FOREIGN_FIXTURE_SO);
    FakeAaxInstance& instance = foreignTree.newInstance();
    ASSERT_EQ(instance.parameters().size(), 1u) << "only the bypass: the plug-in was refused";
    FakeAlgorithm algorithm(instance, *foreignTree.host().component(), 64);
    fillOutputs(algorithm, kGarbage);
    algorithm.render(64);
    EXPECT_THAT(channelsNotAt(algorithm, 0, 64, 0.0f), ::testing::IsEmpty());
}

TEST_F(FixtureRenderTest, ABlockOfNoSamplesWritesNothing) {
    FakeAaxInstance& instance = tree_.newInstance();
    auto algorithm = algorithmOf(instance);
    const int processed = probe().processCalls;
    for (const double bypass : {0.0, 1.0}) {
        instance.automate(kMasterBypassID, bypass);
        fillOutputs(*algorithm, kGarbage);
        algorithm->render(0);
        EXPECT_THAT(channelsNotAt(*algorithm, 0, 512, kGarbage), ::testing::IsEmpty()) << "bypass " << bypass;
    }
    EXPECT_EQ(probe().processCalls, processed);
}

TEST_F(FixtureRenderTest, TheSampleRateReachesThePlugInBeforeTheFirstBlockAndWheneverItChanges) {
    FakeAaxInstance& instance = tree_.newInstance();
    auto algorithm = algorithmOf(instance);
    startRecording();
    for (const float rate : {44100.0f, 44100.0f, 48000.0f, 48000.0f}) {
        algorithm->sampleRate = rate;
        algorithm->render(64);
    }
    struct Expected {
        VstInt32 opcode;
        VstIntPtr value;
        float opt;
    };
    const Expected expected[] = {
        {effMainsChanged, 0, 0.0f},      {effSetSampleRate, 0, 44100.0f}, {effMainsChanged, 1, 0.0f},
        {kFixtureProcessCall, 0, 0.0f},  {kFixtureProcessCall, 0, 0.0f},  {effMainsChanged, 0, 0.0f},
        {effSetSampleRate, 0, 48000.0f}, {effMainsChanged, 1, 0.0f},      {kFixtureProcessCall, 0, 0.0f},
        {kFixtureProcessCall, 0, 0.0f},
    };
    const std::vector<FixtureCall> calls = recorded();
    ASSERT_EQ(calls.size(), std::size(expected));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].opcode, expected[i].opcode);
        EXPECT_EQ(calls[i].value, expected[i].value);
        EXPECT_EQ(calls[i].opt, expected[i].opt);
    }
    // The plug-in's own question about the rate is answered from the block's record.
    EXPECT_EQ(fixture_.askHost(audioMasterGetSampleRate), 48000);
}

TEST_F(FixtureRenderTest, EachMidiPacketIsOneEventListInOrderBeforeTheBlock) {
    FakeAaxInstance& instance = tree_.newInstance();
    auto algorithm = algorithmOf(instance);
    algorithm->render(64);  // the rate is set
    probe().echoMidi = 1;
    startRecording();
    const std::vector<AAX_CMidiPacket> packets = {
        midiPacket(0, 0x90, 60, 100, true),
        midiPacket(17, 0x80, 60, 0),
        midiPacket(40, 0xB3, 7, 99),
    };
    algorithm->midiIn.setPackets(packets);
    algorithm->render(64);

    const std::vector<FixtureCall> calls = recorded();
    ASSERT_EQ(calls.size(), 4u);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].opcode, effProcessEvents);
        EXPECT_EQ(calls[i].numEvents, 1);
        const VstMidiEvent& event = calls[i].event;
        EXPECT_EQ(event.type, kVstMidiType);
        EXPECT_EQ(event.deltaFrames, VstInt32(packets[i].mTimestamp));
        EXPECT_EQ(event.flags, packets[i].mIsImmediate ? kVstMidiEventIsRealtime : 0);
        for (int b = 0; b < 3; ++b) EXPECT_EQ(std::uint8_t(event.midiData[b]), packets[i].mData[b]);
    }
    EXPECT_EQ(calls[3].opcode, kFixtureProcessCall);

    // What the plug-in sends back during the block reaches the MIDI output
    // node, one packet per event, never marked immediate.
    const std::vector<AAX_CMidiPacket>& posted = algorithm->midiOut.posted();
    ASSERT_EQ(posted.size(), packets.size());
    for (std::size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].mTimestamp, packets[i].mTimestamp);
        EXPECT_EQ(posted[i].mLength, 3u);
        EXPECT_EQ(std::memcmp(posted[i].mData, packets[i].mData, 3), 0);
        EXPECT_FALSE(posted[i].mIsImmediate);
    }
    // Outside a block the plug-in's MIDI goes nowhere.
    algorithm->midiOut.clearPosted();
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.midiData[0] = char(0x90);
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    fixture_.askHost(audioMasterProcessEvents, 0, 0, &list);
    EXPECT_TRUE(algorithm->midiOut.posted().empty());
}

TEST_F(FixtureRenderTest, TheTimeRequestAnswersTheBlocksTransport) {
    FakeAaxInstance& instance = tree_.newInstance();
    auto algorithm = algorithmOf(instance);
    struct Case {
        std::int64_t ticks;
        double tempo;
        std::int32_t numerator, denominator;
        bool playing;
        std::int64_t sample;
        double ppq;
    };
    const Case cases[] = {
        {960000, 120.0, 4, 4, true, 22050, 1.0},
        {0, 87.5, 3, 4, false, 0, 0.0},
        {2400000, 140.0, 7, 8, true, 1 << 20, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        algorithm->sampleRate = 48000.0f;
        algorithm->transport.ticks = c.ticks;
        algorithm->transport.tempo = c.tempo;
        algorithm->transport.numerator = c.numerator;
        algorithm->transport.denominator = c.denominator;
        algorithm->transport.playing = c.playing;
        algorithm->transport.sample = c.sample;
        algorithm->render(32);
        const VstTimeInfo& time = probe().timeAtProcess;
        EXPECT_EQ(time.ppqPos, c.ppq);
        EXPECT_EQ(time.tempo, c.tempo);
        EXPECT_EQ(time.timeSigNumerator, c.numerator);
        EXPECT_EQ(time.timeSigDenominator, c.denominator);
        EXPECT_EQ(time.samplePos, double(c.sample));
        EXPECT_EQ(time.sampleRate, 48000.0);
        const VstInt32 flags =
            kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid | (c.playing ? kVstTransportPlaying : 0);
        EXPECT_EQ(time.flags, flags);
        // The answer is a full-width address: the same record on every block.
        EXPECT_EQ(probe().timeAddress, fixture_.askHost(audioMasterGetTime));
    }
}

TEST_F(FixtureRenderTest, OneCallRendersEachInstanceOfTheBatchByItsOwnState) {
    FakeAaxInstance& playing = tree_.newInstance();
    FakeAaxInstance& bypassed = tree_.newInstance();
    auto first = algorithmOf(playing);
    auto second = algorithmOf(bypassed);
    bypassed.automate(kMasterBypassID, 1.0);
    std::fill(second->inputs[0].begin(), second->inputs[0].end(), 0.25f);
    std::fill(second->inputs[1].begin(), second->inputs[1].end(), -0.25f);
    fillOutputs(*first, kGarbage);
    fillOutputs(*second, kGarbage);
    FakeAlgorithm::renderTogether({first.get(), second.get()}, 100);
    EXPECT_TRUE(allEqual(first->outputs[0], 100, kLevel));
    EXPECT_TRUE(allEqual(second->outputs[0], 100, 0.25f));
    EXPECT_TRUE(allEqual(second->outputs[1], 100, -0.25f));
    EXPECT_THAT(channelsNotAt(*first, 2, 100, 0.0f), ::testing::IsEmpty());
    EXPECT_THAT(channelsNotAt(*second, 2, 100, 0.0f), ::testing::IsEmpty());
}

TEST_F(FixtureRenderTest, AFailedRenderIsLoggedEndsTheCallAndTheNextCallRendersAgain) {
    tree_.writeLogConf("process error\n");
    FakeAaxInstance& failing = tree_.newInstance();
    FakeAaxInstance& next = tree_.newInstance();
    auto first = algorithmOf(failing);
    auto second = algorithmOf(next);
    probe().throwAtProcess = 1;
    fillOutputs(*first, kGarbage);
    fillOutputs(*second, kGarbage);
    FakeAlgorithm::renderTogether({first.get(), second.get()}, 100);
    EXPECT_EQ(probe().processCalls, 1);
    EXPECT_THAT(channelsNotAt(*second, 0, 100, kGarbage), ::testing::IsEmpty())
        << "the rest of the batch is left as it was";

    FakeAlgorithm::renderTogether({first.get(), second.get()}, 100);
    EXPECT_EQ(probe().processCalls, 3);
    for (const FakeAlgorithm* algorithm : {first.get(), second.get()}) {
        EXPECT_TRUE(allEqual(algorithm->outputs[0], 100, kLevel));
        EXPECT_TRUE(allEqual(algorithm->outputs[1], 100, kLevel));
        EXPECT_THAT(channelsNotAt(*algorithm, 2, 100, 0.0f), ::testing::IsEmpty());
    }
    first.reset();
    second.reset();
    const std::vector<LogLine> log = tree_.finishLog();
    std::vector<std::string> errors;
    for (const LogLine& line : log)
        if (line.category == "process" && line.level == "error") errors.push_back(line.message);
    EXPECT_THAT(errors,
                ::testing::ElementsAre(std::string("Exception in Process - ") + kFixtureRenderFailure));
}

}  // namespace
}  // namespace ostinar::test
