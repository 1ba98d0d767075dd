// The fixture plug-in loaded by path through the host-side loader, played
// and measured; and the libraries a host must refuse.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"
#include "platform_test_support.h"

namespace ostinar {
namespace {

// Loads plug-in libraries into the test process itself and checks them at the level of single
// calls. LoadedFixture brings the fixture plug-in to a running state at this rate; its render()
// then plays a list of timed events block by block and returns samples for the measuring helpers.
// Parameter and chunk tests use the same plug-in object and also look at what the host callback
// recorded. The remaining tests make the loader refuse bad libraries, or go round it to examine
// the exported symbols and the older entry point directly.
constexpr double kRate = 48000.0;

struct LoadedFixture : ::testing::Test {
    // Rate and block size are set between open and resume, while the plug-in is not yet
    // processing. A test body therefore starts with a plug-in that is ready to render.
    LoadedFixture() : plugin(SINE_FIXTURE_SO, host) {
        plugin.open();
        plugin.setSampleRate(static_cast<float>(kRate));
        plugin.setBlockSize(512);
        plugin.resume();
    }

    // Renders `frames` in blocks of `block`, sending `events` (frame, status,
    // data1, data2) at their frame offsets; returns the left channel.
    std::vector<float> render(int frames, int block, const std::vector<std::array<int, 4>>& events) {
        // The input buffers keep their initial zeros throughout, so whatever comes out stems from
        // the events.
        std::vector<float> left(static_cast<std::size_t>(block)), right(static_cast<std::size_t>(block));
        std::vector<float> inL(static_cast<std::size_t>(block)), inR(static_cast<std::size_t>(block));
        float* outs[] = {left.data(), right.data()};
        float* ins[] = {inL.data(), inR.data()};
        std::vector<float> result;
        for (int pos = 0; pos < frames; pos += block) {
            // The last block may be short: 5000 frames in blocks of 512 are nine full blocks and
            // one of 392.
            const int n = std::min(block, frames - pos);
            std::vector<VstMidiEvent> midi;
            for (const auto& e : events) {
                // The half-open range puts an event into exactly one block. Frame 1000 with blocks
                // of 512 belongs to the block at 512 and gets offset 488; an event at or after
                // `frames` is not sent.
                if (e[0] >= pos && e[0] < pos + n) {
                    VstMidiEvent m{};
                    m.type = kVstMidiType;
                    m.byteSize = sizeof m;
                    m.deltaFrames = e[0] - pos;
                    m.midiData[0] = static_cast<char>(e[1]);
                    m.midiData[1] = static_cast<char>(e[2]);
                    m.midiData[2] = static_cast<char>(e[3]);
                    midi.push_back(m);
                }
            }
            if (!midi.empty()) {
                // VstEvents is a header followed by an array of pointers whose declared size is
                // too small for longer lists, so the space is allocated by hand: two words for the
                // header, one per event and two spare. Pointer-sized words also give the right
                // alignment.
                std::vector<VstIntPtr> storage(2 + midi.size() + 2);
                auto* list = reinterpret_cast<VstEvents*>(storage.data());
                list->numEvents = static_cast<VstInt32>(midi.size());
                // Pointers into midi are taken only now that it is complete, since a later
                // push_back could move its elements.
                for (std::size_t i = 0; i < midi.size(); ++i)
                    list->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
                // Has to precede processReplacing, because the offsets count from the start of the
                // block rendered next.
                plugin.processEvents(list);
            }
            plugin.processReplacing(ins, outs, n);
            result.insert(result.end(), left.begin(), left.begin() + n);
        }
        return result;
    }

    // Must stay declared before plugin: members are built in this order and the plug-in's
    // constructor takes host. Destruction runs in reverse, so the callback object outlives the
    // plug-in.
    Vst2HostCallback host;
    Vst2Plugin plugin;
};

TEST_F(LoadedFixture, DescribesItselfThroughTheDispatcher) {
    EXPECT_EQ(plugin.effectName(), "Sine Fixture");
    EXPECT_EQ(plugin.vendorString(), "Corvane");
    EXPECT_EQ(plugin.productString(), "Ostinar test fixture");
    EXPECT_EQ(plugin.vendorVersion(), 1000);
    EXPECT_EQ(plugin.vstVersion(), 2400);
    EXPECT_EQ(plugin.category(), kPlugCategSynth);
    EXPECT_EQ(plugin.canDo("receiveVstMidiEvent"), 1);
    // The extra letter checks that the whole string is compared, not just its beginning.
    EXPECT_EQ(plugin.canDo("receiveVstMidiEventX"), -1);
    EXPECT_EQ(plugin.effect()->uniqueID, static_cast<VstInt32>(fourCharCode("OfxS")));
    EXPECT_EQ(plugin.numParams(), 2);
    EXPECT_EQ(plugin.parameterName(0), "Gain");
    EXPECT_EQ(plugin.parameterDisplay(0), "-6.02");  // 20 log10(0.5)
    EXPECT_EQ(plugin.parameterLabel(1), "cent");
    EXPECT_EQ(host.wantMidiRequests(), 1) << "the fixture asks for MIDI when resumed";
}

TEST_F(LoadedFixture, NoteSoundsAtItsPitchAndLevel) {
    const int frames = static_cast<int>(kRate);
    // No note-off is sent, so the tone lasts to the end of the buffer and the measurement can run
    // that far.
    const std::vector<float> out = render(frames, 512, {{0, 0x90, 69, 127}});
    // gain 0.5 at full velocity: peak 0.5, RMS 0.5 / sqrt(2).
    EXPECT_NEAR(test::frequencyHz(out, kRate, 1000, out.size()), 440.0, 0.5);
    EXPECT_NEAR(test::rms(out, 1000, out.size()), 0.5 / std::sqrt(2.0), 0.005);
}

TEST_F(LoadedFixture, TuneParameterShiftsThePitchByCents) {
    // Set before the note starts, so all of it sounds at about 466.16 Hz.
    plugin.setParameter(1, 1.0f);  // +100 cents: one semitone up
    const std::vector<float> out = render(static_cast<int>(kRate), 256, {{0, 0x90, 69, 100}});
    EXPECT_NEAR(test::frequencyHz(out, kRate, 1000, out.size()), 440.0 * std::pow(2.0, 1.0 / 12.0), 0.5);
}

TEST_F(LoadedFixture, EventsLandOnTheirFrameWhateverTheBlockSize) {
    // Note on at frame 1000, off at 3001, across block boundaries of every size.
    for (int block : {1, 7, 64, 512, 4096}) {
        // The plug-in is the same object in each round; the silence checked after frame 3001 is
        // also what the next round's onset check relies on. With blocks of 7, frame 1000 is the
        // last frame of its block (142 * 7 + 6).
        SCOPED_TRACE(block);
        const std::vector<float> out = render(5000, block, {{1000, 0x90, 60, 127}, {3001, 0x80, 60, 0}});
        EXPECT_EQ(test::firstAbove(out, 1e-6), 1000);
        EXPECT_GT(std::fabs(out[3000]), 0.0f);
        EXPECT_EQ(test::peak(out, 3001, out.size()), 0.0);
    }
}

TEST_F(LoadedFixture, ChunkRoundTripRestoresParametersAndTellsTheHost) {
    plugin.setParameter(0, 0.125f);
    plugin.setParameter(1, 0.75f);
    const std::vector<std::uint8_t> chunk = plugin.getChunk();
    ASSERT_EQ(chunk.size(), 16u);
    // Moves both parameters away from the saved values, so that only the chunk can bring them
    // back.
    plugin.setParameter(0, 1.0f);
    plugin.setParameter(1, 0.0f);
    // Drops anything recorded so far, so the two automations counted below come from setChunk.
    host.clearRecords();
    plugin.setChunk(chunk);
    EXPECT_FLOAT_EQ(plugin.getParameter(0), 0.125f);
    EXPECT_FLOAT_EQ(plugin.getParameter(1), 0.75f);
    ASSERT_EQ(host.automations().size(), 2u);
    EXPECT_EQ(host.automations()[1].index, 1);
    EXPECT_FLOAT_EQ(host.automations()[1].value, 0.75f);
}

TEST(PluginLoader, RefusesWhatIsNotAPluginWithOneClearReason) {
    struct Case {
        std::string path;
        std::string reason;
    };
    // A file that exists but is no library, which must give a different reason from a missing
    // path.
    const std::string textFile = test::makeTempDir() + "/text.so";
    { std::ofstream(textFile) << "not a library\n"; }
    const std::vector<Case> cases = {
        {"/nonexistent/plug.so", "no such file"},
        {NO_ENTRY_FIXTURE_SO, "exports neither VSTPluginMain nor main"},
        {BAD_MAGIC_FIXTURE_SO, "expected 'VstP'"},
        {textFile, "cannot load library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Vst2HostCallback host;
        try {
            // Refusal happens in the constructor, before open() is called. Reaching the next line
            // is the failure, and the loop still goes on to the other cases.
            Vst2Plugin plugin(c.path, host);
            ADD_FAILURE() << "loaded";
        } catch (const Vst2Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(PluginLibrary, ExportsOnlyTheTwoEntryPoints) {
    const std::string dir = test::makeTempDir();
    const test::ProcessResult nm =
        test::runProcess({"/usr/bin/nm", "-D", "--defined-only", SINE_FIXTURE_SO}, dir);
    ASSERT_EQ(nm.exitCode, 0) << nm.err;
    std::vector<std::string> names;
    for (const std::string& line : test::lines(nm.out)) {
        const auto space = line.rfind(' ');
        // nm prints a 16-digit address on 64-bit systems, then a space, so the type letter is at
        // index 17. The letters kept are global code and data (T, D, B) and weak symbols (W, V),
        // which catches inline functions that leak out.
        const char kind = line.size() > 17 ? line[17] : ' ';
        if (kind == 'T' || kind == 'D' || kind == 'B' || kind == 'W' || kind == 'V')
            names.push_back(line.substr(space + 1));
    }
    // Sorting makes the result independent of nm's order; upper case sorts first, so VSTPluginMain
    // precedes main.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"VSTPluginMain", "main"}));
}

TEST(PluginLibrary, LegacyMainEntryBuildsAWorkingEffect) {
    // RTLD_LOCAL keeps the library's symbols, among them its own main, out of the lookup for
    // others; dlsym on this handle then finds that main rather than the test program's.
    void* library = dlopen(SINE_FIXTURE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto legacy = reinterpret_cast<Vst2EntryProc>(dlsym(library, "main"));
    ASSERT_NE(legacy, nullptr);
    AEffect* effect = legacy(&Vst2HostCallback::callback);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->dispatcher(effect, effGetVstVersion, 0, 0, nullptr, 0.0f), 2400);
    // The effect's code lives in the library, so it has to be closed before dlclose unloads it,
    // and the pointer must not be used afterwards.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    dlclose(library);
}

}  // namespace
}  // namespace ostinar
