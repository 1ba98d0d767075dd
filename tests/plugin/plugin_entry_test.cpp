// Both plug-in libraries driven through their exported entry, as a host
// drives them: identity, capabilities, set-up calls and the state chunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"
#include "plugin/params/host_text.h"
#include "plugin_test_support.h"
#include "plugin/params/parameter_names.h"

namespace ostinar {
namespace {

// The record starts with 818 four-byte value slots (3272 bytes). Texts follow up to 3384, the
// program name taking the last 48 of them, and then comes the MIDI channel as a float.
constexpr std::size_t kChunkBytes = 3392;
constexpr std::size_t kMidiChannelOffset = 3384;
constexpr std::size_t kProgramNameOffset = 3336;

using Chunk = std::vector<std::uint8_t>;

// Copies the bytes instead of casting the pointer, which avoids any alignment or aliasing
// assumption about the byte vector.
float floatAt(const Chunk& chunk, std::size_t offset) {
    float v;
    std::memcpy(&v, chunk.data() + offset, sizeof v);
    return v;
}

void putFloat(Chunk& chunk, std::size_t offset, float v) { std::memcpy(chunk.data() + offset, &v, sizeof v); }

// Leaves host and plug-in to each test, so a test can also look at the folder when no instance was
// made.
class PluginEntry : public test::PrivateDataFolder {};

// The host callback is a plain function pointer and cannot carry state, so the count has to live
// outside it.
std::atomic<int> versionRequests{0};

// Answers 0 to every opcode. For the version request this means that no usable host is present,
// and the entry must return no effect.
VstIntPtr zeroVersionHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == audioMasterVersion) ++versionRequests;
    return 0;
}

TEST_F(PluginEntry, ZeroHostVersionGivesNoEffectAndTouchesNoFiles) {
    for (const char* path : {OSTINAR_SO, OSTINAR_EFX_SO}) {
        Vst2Library library(path);
        for (const char* name : {"VSTPluginMain", "main"}) {
            auto entry = reinterpret_cast<Vst2EntryProc>(library.symbol(name));
            ASSERT_NE(entry, nullptr) << path << " " << name;
            // Reset before each call, so the expected single request belongs to this entry name of
            // this library alone.
            versionRequests = 0;
            EXPECT_EQ(entry(&zeroVersionHost), nullptr);
            EXPECT_EQ(versionRequests.load(), 1);
        }
    }
    // Checked after all four entry calls: a refused start must not have created even the data
    // folder.
    EXPECT_TRUE(std::filesystem::is_empty(root));
}

TEST_F(PluginEntry, ANewInstanceMakesTheControlMapFolder) {
    Vst2HostCallback host;
    Vst2Plugin plugin(OSTINAR_SO, host);
    // Construction alone has to make the folder; open() is not called in this test.
    EXPECT_TRUE(std::filesystem::is_directory(dataFolder() / "control"));
}

TEST_F(PluginEntry, BothBuildsAnnounceTheirIdentityCountsAndFlags) {
    struct Case {
        const char* path;
        const char* effectName;
        VstInt32 uniqueId;
        bool synth;
        VstInt32 category;
    };
    // Three characters packed into the low 24 bits: 'K', '4', 'I' are 0x4B, 0x34, 0x49 and give
    // 0x4B3449. The two builds differ only in the last byte, which keeps them apart for a host.
    const VstInt32 k4i = ('K' << 16) | ('4' << 8) | 'I';
    const VstInt32 k4x = ('K' << 16) | ('4' << 8) | 'X';
    for (const Case& c : {Case{OSTINAR_SO, "Ostinar", k4i, true, kPlugCategSynth},
                          Case{OSTINAR_EFX_SO, "Ostinar Efx", k4x, false, kPlugCategEffect}}) {
        SCOPED_TRACE(c.path);
        Vst2HostCallback host;
        Vst2Plugin plugin(c.path, host);
        AEffect* e = plugin.effect();
        EXPECT_EQ(e->numPrograms, 1);
        EXPECT_EQ(e->numParams, 344);
        EXPECT_EQ(e->numInputs, 2);
        EXPECT_EQ(e->numOutputs, 2);
        EXPECT_EQ(e->uniqueID, c.uniqueId);
        EXPECT_EQ((e->flags & effFlagsIsSynth) != 0, c.synth);
        EXPECT_NE(e->flags & effFlagsCanReplacing, 0);
        EXPECT_NE(e->flags & effFlagsProgramChunks, 0);
        EXPECT_NE(e->flags & effFlagsCanMono, 0);
        // Both flags are masked together, so either one being set fails.
        EXPECT_EQ(e->flags & (effFlagsHasVu | effFlagsHasClip), 0);
        EXPECT_NE(e->flags & effFlagsHasEditor, 0);
        EXPECT_EQ(plugin.effectName(), c.effectName);
        EXPECT_EQ(plugin.vendorString(), "Corvane");
        EXPECT_EQ(plugin.productString(), "Ostinar");
        EXPECT_EQ(plugin.vendorVersion(), 2730);
        EXPECT_EQ(plugin.category(), c.category);
        plugin.close();
    }
}

TEST_F(PluginEntry, NamesNeverRunPastTheHostsBuffers) {
    Vst2HostCallback host;
    Vst2Plugin plugin(OSTINAR_EFX_SO, host);
    struct Case {
        VstInt32 opcode;
        std::size_t size;
    };
    for (const Case& c :
         {Case{effGetEffectName, kVstMaxEffectNameLen}, Case{effGetVendorString, kVstMaxVendorStrLen},
          Case{effGetProductString, kVstMaxProductStrLen}, Case{effGetProgramName, kVstMaxProgNameLen},
          Case{effGetParamName, kHostNameCapacity}, Case{effGetParamLabel, kVstMaxParamStrLen}}) {
        // Sixteen marker bytes follow the size the host promises; any write past that size changes
        // one of them.
        std::vector<char> buffer(c.size + 16, '#');
        plugin.dispatch(c.opcode, 0, 0, buffer.data());
        // The search covers only the promised size, so a terminator that lies in the marker area
        // does not count.
        EXPECT_NE(std::memchr(buffer.data(), 0, c.size), nullptr) << c.opcode;
        for (std::size_t i = c.size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << c.opcode;
    }
}

TEST_F(PluginEntry, ParameterNamesReachTheHostWhole) {
    Vst2HostCallback host;
    Vst2Plugin plugin(OSTINAR_SO, host);
    // Ids from 344 on get a text made from their number. The last one is the smallest 32-bit
    // integer, written as a subtraction because 2147483648 does not fit an int.
    const std::pair<VstInt32, const char*> cases[] = {
        {0, "AtTiVca1"},        {311, "BodShiftDepth"}, {312, "BodShiftAmnt1"},
        {314, "BodShiftAmnt3"}, {344, "param 344"},     {-2147483647 - 1, "param -2147483648"}};
    for (const auto& [id, name] : cases) EXPECT_EQ(plugin.parameterName(id), name) << id;
    std::set<std::string> names;
    for (VstInt32 id = 0; id < plugin.numParams(); ++id) names.insert(plugin.parameterName(id));
    // A repeated name would be dropped by the set and make it smaller than the parameter count.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(plugin.numParams()))
        << "every host parameter has its own name";
}

TEST_F(PluginEntry, CanDoAnswersOnlyWholeKnownTexts) {
    Vst2HostCallback host;
    Vst2Plugin plugin(OSTINAR_SO, host);
    struct Case {
        const char* text;
        VstInt32 answer;
    };
    // "1in2outs" and "1in2" surround the known "1in2out" and catch a prefix match in either
    // direction. 0xBEEF0000 is too large for a signed 32-bit value, hence the cast that keeps its
    // bits.
    for (const Case& c :
         {Case{"receiveVstEvents", 1}, Case{"receiveVstMidiEvent", 1}, Case{"midiProgramNames", 1},
          Case{"1in2out", 1}, Case{"1in2outs", -1}, Case{"1in2", -1}, Case{"", -1}, Case{"sendVstEvents", -1},
          Case{"hasCockosViewAsConfig", static_cast<VstInt32>(0xBEEF0000u)}}) {
        EXPECT_EQ(plugin.canDo(c.text), c.answer) << c.text;
    }
}

TEST_F(PluginEntry, MainsOnAsksForMidiOnceEachTime) {
    Vst2HostCallback host;
    Vst2Plugin plugin(OSTINAR_SO, host);
    plugin.open();
    // Opening must not ask yet; the request belongs to resume(). The counter adds up, so the
    // second resume brings it to 2.
    EXPECT_EQ(host.wantMidiRequests(), 0);
    plugin.resume();
    EXPECT_EQ(host.wantMidiRequests(), 1);
    plugin.suspend();
    plugin.resume();
    EXPECT_EQ(host.wantMidiRequests(), 2);
}

TEST_F(PluginEntry, RendersFullBuffersAfterSampleRateAndBlockSizeChanges) {
    Vst2HostCallback host;
    Vst2Plugin plugin(OSTINAR_SO, host);
    plugin.open();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The unusable rates stand between usable ones, so the closing 44100 also shows that the
    // plug-in recovers from them.
    for (float rate : {48000.0f, 96000.0f, 0.0f, -44100.0f, nan, inf, 44100.0f}) {
        for (VstInt32 block : {1, 43, 512, 4096}) {
            // Rate and block size are set while processing is off: resume() comes after them, and
            // suspend() ends each round before the next change.
            plugin.setSampleRate(rate);
            plugin.setBlockSize(block);
            plugin.resume();
            // The outputs start as NaN, so a sample the plug-in leaves unwritten fails the finite
            // check below just like a bad result does.
            std::vector<float> left(static_cast<std::size_t>(block), nan), right(left);
            std::vector<float> inL(static_cast<std::size_t>(block), 0.25f), inR(inL);
            float* outs[] = {left.data(), right.data()};
            float* ins[] = {inL.data(), inR.data()};
            plugin.processReplacing(ins, outs, block);
            for (std::size_t i = 0; i < left.size(); ++i) {
                ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]))
                    << rate << " " << block << " " << i;
            }
            plugin.suspend();
        }
    }
}

// Holds one open synth instance and the chunk it gave before anything was changed, the base line
// for the state tests.
struct ChunkHost : test::PrivateDataFolder {
    void SetUp() override {
        // The private folder has to exist first, since building the instance already writes into
        // the data folder.
        test::PrivateDataFolder::SetUp();
        plugin = std::make_unique<Vst2Plugin>(OSTINAR_SO, host);
        plugin->open();
        defaults = plugin->getChunk();
    }
    // A state the plug-in itself made: every host-visible parameter moved.
    Chunk changedState() {
        // 37 shares no factor with 100, so any hundred neighbouring ids get different values: id 1
        // gives 0.37, id 2 gives 0.74 and id 3 gives 0.11.
        for (VstInt32 id = 0; id < 344; ++id)
            plugin->setParameter(id, static_cast<float>((id * 37) % 100) / 100.0f);
        plugin->dispatch(effSetProgramName, 0, 0, const_cast<char*>("Warm Strings"));
        Chunk changed = plugin->getChunk();
        // Written into the copy only. The plug-in itself keeps its old channel until this chunk is
        // given back with setChunk.
        putFloat(changed, kMidiChannelOffset, 7.0f);
        return changed;
    }
    void TearDown() override {
        // The instance goes before its data folder is removed. The host is declared ahead of the
        // plug-in, so it outlives it in any case.
        plugin.reset();
        test::PrivateDataFolder::TearDown();
    }
    Vst2HostCallback host;
    std::unique_ptr<Vst2Plugin> plugin;
    Chunk defaults;
};

TEST_F(ChunkHost, ChunkIsTheWholeRecordAndComesBackBitExact) {
    ASSERT_EQ(defaults.size(), kChunkBytes);
    const Chunk changed = changedState();
    ASSERT_NE(changed, defaults);
    // Thirteen bytes are the twelve characters and their terminator.
    EXPECT_EQ(std::memcmp(changed.data() + kProgramNameOffset, "Warm Strings", 13), 0);
    // A new instance takes the state as it is.
    Vst2HostCallback otherHost;
    Vst2Plugin other(OSTINAR_SO, otherHost);
    other.setChunk(changed);
    EXPECT_EQ(other.getChunk(), changed);
    plugin->setChunk(defaults);
    EXPECT_EQ(plugin->getChunk(), defaults);
    plugin->setChunk(changed);
    EXPECT_EQ(plugin->getChunk(), changed);
    const float restored = plugin->getParameter(param::TEMPS_RELEASE_VCA1);
    plugin->setParameter(param::TEMPS_RELEASE_VCA1, 0.75f);
    // Shows that the move really altered the state; without it the next comparison would pass even
    // if setChunk did nothing.
    EXPECT_NE(plugin->getChunk(), changed);
    plugin->setChunk(changed);
    EXPECT_EQ(plugin->getChunk(), changed);
    EXPECT_EQ(plugin->getParameter(param::TEMPS_RELEASE_VCA1), restored);
}

TEST_F(ChunkHost, ShortAndEmptyChunksKeepTheDefaultsForWhatTheyLack) {
    const Chunk changed = changedState();
    // Nothing, a part of the first float, 25 whole floats, and one byte less than the record.
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{3391}}) {
        SCOPED_TRACE(length);
        Chunk part(changed.begin(), changed.begin() + static_cast<std::ptrdiff_t>(length));
        plugin->setChunk(part);
        Chunk expected = defaults;
        // The expected state is the sent bytes laid over the defaults, cut at the byte and not at
        // a whole float.
        std::memcpy(expected.data(), changed.data(), length);
        // A chunk that ends before the channel gives 0, all channels. The 3391-byte one still
        // contains the whole float, so its 7 stands.
        if (length < kMidiChannelOffset) putFloat(expected, kMidiChannelOffset, 0.0f);
        Chunk got = plugin->getChunk();
        // The default name "defaut" is written over the old one: compare the names
        // as text, whatever stays behind their terminators.
        const std::string gotName(reinterpret_cast<const char*>(got.data() + kProgramNameOffset));
        const std::string expectedName(reinterpret_cast<const char*>(expected.data() + kProgramNameOffset));
        EXPECT_EQ(gotName, expectedName);
        // The names were compared as text above, so the 48 bytes are blanked on both sides to let
        // the rest be compared byte for byte.
        std::fill_n(got.begin() + kProgramNameOffset, 48, 0);
        std::fill_n(expected.begin() + kProgramNameOffset, 48, 0);
        EXPECT_EQ(got, expected);
    }
}

TEST_F(ChunkHost, OversizedChunkIsReadOnlyAsFarAsTheRecord) {
    Chunk huge(1 << 20, 0);
    std::memcpy(huge.data(), defaults.data(), kChunkBytes);
    putFloat(huge, 8, 0.5f);
    // Four 0xFF bytes read as a float are a NaN, so reading on past the record would hardly go
    // unnoticed.
    std::fill(huge.begin() + kChunkBytes, huge.end(), 0xFF);
    plugin->setChunk(huge);
    Chunk expected = defaults;
    putFloat(expected, 8, 0.5f);
    EXPECT_EQ(plugin->getChunk(), expected);
}

TEST_F(ChunkHost, MidiChannelOutsideItsRangeBecomesAllChannels) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Out-of-range channels fall back to 0 and are not clamped to 16, while 5.9 loses its
    // fraction. NaN and 1e30 have no int value, so they must be caught before any conversion.
    for (auto [stored, restored] : {std::pair{17.0f, 0.0f}, std::pair{-3.0f, 0.0f}, std::pair{16.0f, 16.0f},
                                    std::pair{5.9f, 5.0f}, std::pair{nan, 0.0f}, std::pair{1e30f, 0.0f}}) {
        Chunk chunk = defaults;
        putFloat(chunk, kMidiChannelOffset, stored);
        plugin->setChunk(chunk);
        EXPECT_EQ(floatAt(plugin->getChunk(), kMidiChannelOffset), restored) << stored;
    }
}

TEST_F(ChunkHost, GarbageChunksAreRestoredWithoutHarm) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        Chunk garbage(kChunkBytes);
        for (auto& byte : garbage) byte = static_cast<std::uint8_t>(random());
        // NaNs and infinities in some slots, no terminator anywhere in the texts.
        putFloat(garbage, 0, std::numeric_limits<float>::quiet_NaN());
        putFloat(garbage, 12, -std::numeric_limits<float>::infinity());
        // 112 bytes are the whole text area, from 3272 up to the channel at 3384.
        std::memset(garbage.data() + 3272, 'x', 112);
        plugin->setChunk(garbage);
        const Chunk after = plugin->getChunk();
        ASSERT_EQ(after.size(), kChunkBytes);
        for (std::size_t offset = 0; offset < 3272; offset += 4)
            ASSERT_TRUE(std::isfinite(floatAt(after, offset)));
        // A slot that is not finite goes back to its default; offsets 0 and 12 were given a NaN
        // and an infinity above.
        EXPECT_EQ(floatAt(after, 0), floatAt(defaults, 0));
        EXPECT_EQ(floatAt(after, 12), floatAt(defaults, 12));
        const float channel = floatAt(after, kMidiChannelOffset);
        EXPECT_TRUE(channel >= 0.0f && channel <= 16.0f);
        char name[kVstMaxProgNameLen + 8];
        std::memset(name, '#', sizeof name);
        plugin->dispatch(effGetProgramName, 0, 0, name);
        EXPECT_NE(std::memchr(name, 0, kVstMaxProgNameLen), nullptr);
        // Only has to survive odd values and return; the texts themselves are not compared.
        for (int i = 0; i < 344; ++i) (void)plugin->parameterDisplay(i);
    }
}

TEST_F(PluginEntry, InstancesBuiltAndDestroyedOnTwoThreadsAtOnce) {
    // Each round uses its own host object, so the threads share nothing but the loaded library and
    // the data folder.
    auto churn = [](const char* path) {
        for (int i = 0; i < 12; ++i) {
            Vst2HostCallback host;
            Vst2Plugin plugin(path, host);
            plugin.open();
            plugin.setSampleRate(48000.0f);
            plugin.resume();
            (void)plugin.getChunk();
            plugin.close();
        }
    };
    // Both libraries are loaded and set up here first and stay loaded, so what the threads do at
    // once is build and destroy instances; loading and unloading a library is the loader's, under a
    // lock of its own that the thread sanitizer does not see.
    Vst2HostCallback synthHost, effectHost;
    Vst2Plugin keptSynth(OSTINAR_SO, synthHost), keptEffect(OSTINAR_EFX_SO, effectHost);
    // Two threads work on the synth library and one on the effect, which covers instances of the
    // same library as well as of different ones side by side.
    std::thread first(churn, OSTINAR_SO);
    std::thread second(churn, OSTINAR_EFX_SO);
    std::thread third(churn, OSTINAR_SO);
    first.join();
    second.join();
    third.join();
    Vst2HostCallback host;
    // A last instance shows that the churn left the library usable.
    Vst2Plugin plugin(OSTINAR_SO, host);
    EXPECT_EQ(plugin.effectName(), "Ostinar");
}

}  // namespace
}  // namespace ostinar
