// The plug-in side base classes driven in-process, as a host drives them:
// through the AEffect record and its dispatcher, with a recording host.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/vst2/aeff_editor.h"
#include "platform/vst2/audio_effect_x.h"
#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/plugin_entry.h"

namespace ostinar {
namespace {

// Drives the effect and editor base classes the way a host does, mostly through the dispatcher of
// the AEffect record. TestEffect and TestEditor record the calls that reach them, and
// Vst2HostCallback records the requests that go the other way. The fixture ties an effect to a
// host and ends it with effClose, which deletes the effect and the editor it owns. This counter
// follows the construction and destruction of TestEffect objects, so the tests can tell whether
// one was built or deleted.
int liveEffects = 0;

class TestEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    bool getRect(ERect** r) override {
        *r = &rect;
        return true;
    }
    bool open(void* parent) override {
        // The base class keeps track of the open state that isOpen() reports; the true returned
        // below is what makes the dispatcher answer 1.
        AEffEditor::open(parent);
        return true;
    }
    void idle() override { ++idles; }
    bool onWheel(float) override { return true; }
    bool onKeyDown(VstKeyCode& key) override {
        keys.push_back(key);
        return true;
    }
    // The order is top, left, bottom, right, so this is 400 wide and 300 high.
    ERect rect{0, 0, 300, 400};
    int idles = 0;
    std::vector<VstKeyCode> keys;
};

class TestEffect : public AudioEffectX {
public:
    // The base class is given 2 programs and 3 parameters. The calls in the body fill in the
    // record's channel counts, flags and id, which RecordCarriesMagicCountsFlagsAndId reads back.
    explicit TestEffect(audioMasterCallback master, bool synth = true) : AudioEffectX(master, 2, 3) {
        ++liveEffects;
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing();
        programsAreChunks();
        if (synth) isSynth();
        setUniqueID(fourCharCode("TsEf"));
    }
    ~TestEffect() override { --liveEffects; }
    void processReplacing(float**, float**, VstInt32) override {}
    void setParameter(VstInt32 index, float value) override {
        // The index is not checked, so tests must stay within 0 to 2.
        values[static_cast<std::size_t>(index)] = value;
    }
    float getParameter(VstInt32 index) override { return values[static_cast<std::size_t>(index)]; }
    void resume() override { ++resumes; }
    void suspend() override { ++suspends; }
    void setProgram(VstInt32 program) override {
        // The base class stores the current program that effGetProgram answers; without this call
        // the number would be noted here but not take effect.
        AudioEffect::setProgram(program);
        programsSet.push_back(program);
    }
    std::vector<float> values = std::vector<float>(3, 0.0f);
    std::vector<VstInt32> programsSet;
    int resumes = 0;
    int suspends = 0;
};

// Goes through the function pointer in the record, as a host would, instead of calling the C++
// object. The defaults let a test name just the arguments its opcode reads.
VstIntPtr call(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
               float opt = 0.0f) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

struct BaseFixture : ::testing::Test {
    BaseFixture() {
        // The effect is built before the host is attached, because attach() needs the finished
        // record.
        plugin = new TestEffect(&Vst2HostCallback::callback);
        effect = plugin->getAeffect();
        host.attach(effect);
    }
    ~BaseFixture() override {
        // effClose deletes the effect, so plugin must not be deleted as well. This runs in the
        // destructor's body, while the host member still exists for calls made during closing.
        if (effect) call(effect, effClose);
    }
    Vst2HostCallback host;
    TestEffect* plugin = nullptr;
    AEffect* effect = nullptr;
};

TEST_F(BaseFixture, RecordCarriesMagicCountsFlagsAndId) {
    // Written as a number and not as kEffectMagic, so a changed constant would be noticed here.
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(effect->object, plugin);
    EXPECT_EQ(effect->numPrograms, 2);
    EXPECT_EQ(effect->numParams, 3);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    // An exact comparison: with no editor created, the editor flag must not be set either.
    EXPECT_EQ(effect->flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    // The first character goes into the highest byte, which fixes the byte order fourCharCode()
    // must use.
    EXPECT_EQ(effect->uniqueID, ('T' << 24) | ('s' << 16) | ('E' << 8) | 'f');
    EXPECT_NE(effect->processReplacing, nullptr);
}

TEST_F(BaseFixture, UnoverriddenRequestsGetTheAnswersHostsExpect) {
    char text[256] = "x";
    EXPECT_EQ(call(effect, effGetVstVersion), 2400);
    EXPECT_EQ(call(effect, effGetPlugCategory), kPlugCategSynth);
    // The dispatcher takes a plain void pointer, so the literal's const has to be cast away for
    // the call.
    EXPECT_EQ(call(effect, effCanDo, 0, 0, const_cast<char*>("receiveVstEvents")), 0);
    EXPECT_EQ(call(effect, effGetEffectName, 0, 0, text), 0);
    EXPECT_EQ(call(effect, effGetVendorVersion), 0);
    EXPECT_EQ(call(effect, effCanBeAutomated, 1), 1);
    EXPECT_EQ(call(effect, effGetCurrentMidiProgram), -1);
    EXPECT_EQ(call(effect, effSetProcessPrecision, 0, kVstProcessPrecision64), 0);
    EXPECT_EQ(call(effect, effIdentify), ('N' << 24) | ('v' << 16) | ('E' << 8) | 'f');
    EXPECT_EQ(call(effect, effEditGetRect, 0, 0, text), 0) << "no editor, no rectangle";
    // For a chunk the plug-in writes a pointer through ptr and returns the size. The answer 0
    // means that there is no data, even though the effect announces chunks.
    void* data = text;
    EXPECT_EQ(call(effect, effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(call(effect, 9999), 0) << "unknown opcodes answer 0";
}

TEST_F(BaseFixture, DispatcherRoutesParametersProgramsAndMains) {
    effect->setParameter(effect, 2, 0.75f);
    EXPECT_FLOAT_EQ(effect->getParameter(effect, 2), 0.75f);
    call(effect, effSetProgram, 0, 1);
    call(effect, effSetProgram, 0, 2);   // beyond the program count: ignored
    call(effect, effSetProgram, 0, -1);  // negative: ignored
    // With 2 programs the valid numbers are 0 and 1, so of the requests 1, 2 and -1 just the first
    // may reach setProgram().
    EXPECT_EQ(plugin->programsSet, std::vector<VstInt32>{1});
    EXPECT_EQ(call(effect, effGetProgram), 1);
    call(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    call(effect, effSetBlockSize, 0, 256);
    EXPECT_FLOAT_EQ(plugin->getSampleRate(), 48000.0f);
    EXPECT_EQ(plugin->getBlockSize(), 256);
    // The value 1 switches the effect on and leads to resume(); 0 switches it off and leads to
    // suspend().
    call(effect, effMainsChanged, 0, 1);
    call(effect, effMainsChanged, 0, 0);
    EXPECT_EQ(plugin->resumes, 1);
    EXPECT_EQ(plugin->suspends, 1);
}

TEST_F(BaseFixture, HostRequestsReachTheHostCallback) {
    host.setTempo(133.0);
    // One call has two effects: the value is stored in the plug-in and the change is reported to
    // the host.
    plugin->setParameterAutomated(1, 0.25f);
    ASSERT_EQ(host.automations().size(), 1u);
    EXPECT_EQ(host.automations()[0].index, 1);
    EXPECT_FLOAT_EQ(host.automations()[0].value, 0.25f);
    EXPECT_FLOAT_EQ(plugin->getParameter(1), 0.25f) << "automation also sets the value";

    EXPECT_TRUE(plugin->beginEdit(2));
    EXPECT_TRUE(plugin->endEdit(2));
    EXPECT_EQ(host.beginEdits(), std::vector<VstInt32>{2});
    EXPECT_EQ(host.endEdits(), std::vector<VstInt32>{2});

    EXPECT_TRUE(plugin->sizeWindow(640, 480));
    ASSERT_EQ(host.sizeRequests().size(), 1u);
    EXPECT_EQ(host.sizeRequests()[0].width, 640);
    EXPECT_EQ(host.sizeRequests()[0].height, 480);

    // These requests carry no data, so the host just counts them.
    plugin->wantEvents();
    EXPECT_TRUE(plugin->updateDisplay());
    EXPECT_TRUE(plugin->ioChanged());
    EXPECT_EQ(host.wantMidiRequests(), 1);
    EXPECT_EQ(host.updateDisplayRequests(), 1);
    EXPECT_EQ(host.ioChangedRequests(), 1);

    const VstTimeInfo* time = plugin->getTimeInfo(kVstTempoValid | kVstPpqPosValid);
    ASSERT_NE(time, nullptr);
    EXPECT_DOUBLE_EQ(time->tempo, 133.0);
    EXPECT_TRUE(time->flags & kVstTempoValid);
    EXPECT_TRUE(time->flags & kVstPpqPosValid);

    char vendor[128];
    EXPECT_TRUE(plugin->getHostVendorString(vendor));
    EXPECT_STREQ(vendor, "Corvane");
    EXPECT_TRUE(plugin->getHostProductString(vendor));
    EXPECT_STREQ(vendor, "ostinar-host");
    EXPECT_EQ(plugin->getMasterVersion(), 2400);
    // Asks the host for its rate and stores the answer. The test sets no rate on the host, so
    // 44100 is the host's default.
    EXPECT_TRUE(plugin->updateSampleRate());
    EXPECT_FLOAT_EQ(plugin->getSampleRate(), 44100.0f);
}

TEST_F(BaseFixture, MidiSentToTheHostIsRecordedInOrder) {
    // The cast to char is needed because 0x90 does not fit a signed char and braces forbid
    // narrowing.
    VstMidiEvent a{kVstMidiType, sizeof(VstMidiEvent), 5, 0, 0, 0, {char(0x90), 60, 100, 0}, 0, 0, 0, 0};
    VstMidiEvent b{kVstMidiType, sizeof(VstMidiEvent), 9, 0, 0, 0, {char(0x80), 60, 0, 0}, 0, 0, 0, 0};
    // The list holds pointers to the general event type; a MIDI event starts with the same fields
    // and is told apart by its type.
    VstEvents list{2, 0, {reinterpret_cast<VstEvent*>(&a), reinterpret_cast<VstEvent*>(&b)}};
    EXPECT_TRUE(plugin->sendVstEventsToHost(&list));
    ASSERT_EQ(host.midiOutCount(), 2);
    EXPECT_EQ(host.midiOut(0).deltaFrames, 5);
    EXPECT_EQ(host.midiOut(1).midiData[0], char(0x80));
}

TEST_F(BaseFixture, EditorRequestsGoToTheEditorAndTheEditorIsOwned) {
    // The constructor registers the editor with the effect, which sets the editor flag and hands
    // over ownership, so the test must not delete it.
    auto* editor = new TestEditor(plugin);
    EXPECT_EQ(plugin->getEditor(), editor);
    EXPECT_TRUE(effect->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(call(effect, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->bottom, 300);
    // Stands in for a window; just its address is passed on as the parent.
    int parent = 0;
    EXPECT_EQ(call(effect, effEditOpen, 0, 0, &parent), 1);
    EXPECT_TRUE(editor->isOpen());
    call(effect, effEditIdle);
    EXPECT_EQ(editor->idles, 1);
    call(effect, effEditClose);
    EXPECT_FALSE(editor->isOpen());
    // Deleted with the effect; the sanitizer build would catch a leak or a double delete.
}

TEST_F(BaseFixture, KeyModifiersOfAnyFloatReachTheEditorHeldToAByte) {
    auto* editor = new TestEditor(plugin);
    struct Case {
        float opt;
        unsigned char modifier;
    };
    // Converting NaN or an out-of-range float to a byte is undefined in C++, so the value has to
    // be limited first. NaN and negative values become 0, 256 becomes 255, and 3.7 loses its
    // fraction and becomes 3.
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 255},
                          {-std::numeric_limits<float>::infinity(), 0},
                          {-5.0f, 0},
                          {1e9f, 255},
                          {256.0f, 255},
                          {3.7f, 3},
                          {12.0f, 12}};
    for (const Case& c : cases) {
        // The index carries the character and the value carries the virtual key, which come back
        // as 'a' and 7 in the recorded key.
        EXPECT_EQ(call(effect, effEditKeyDown, 'a', 7, nullptr, c.opt), 1);
        ASSERT_FALSE(editor->keys.empty());
        EXPECT_EQ(editor->keys.back().character, 'a');
        EXPECT_EQ(editor->keys.back().virt, 7);
        EXPECT_EQ(editor->keys.back().modifier, c.modifier) << c.opt;
    }
    // The key-up road has no editor answer of its own here: it must not convert either.
    EXPECT_EQ(call(effect, effEditKeyUp, 'a', 7, nullptr, std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(BaseFixture, CloseDeletesTheEffect) {
    const int before = liveEffects;
    EXPECT_EQ(call(effect, effClose), 1);
    // The record is gone with the effect; clearing the pointer keeps the fixture's destructor from
    // closing it a second time.
    effect = nullptr;
    EXPECT_EQ(liveEffects, before - 1);
}

TEST(EffectWithoutHost, HostRequestsAreHarmlessWithoutACallback) {
    // This effect lives on the stack, so it must not be sent effClose, which would delete it.
    TestEffect plugin(nullptr, false);
    plugin.setParameterAutomated(0, 0.5f);
    EXPECT_FLOAT_EQ(plugin.getParameter(0), 0.5f);
    EXPECT_EQ(plugin.getTimeInfo(0), nullptr);
    EXPECT_FALSE(plugin.sizeWindow(10, 10));
    // With nobody to ask, the version falls back to 1.
    EXPECT_EQ(plugin.getMasterVersion(), 1);
    EXPECT_EQ(plugin.getAeffect()->dispatcher(plugin.getAeffect(), effGetPlugCategory, 0, 0, nullptr, 0.0f),
              kPlugCategEffect);
}

AudioEffect* makeTestEffect(audioMasterCallback master) { return new TestEffect(master); }

// Answers 0 to the version question and 1 to everything else, so a refusal can only come from the
// version.
VstIntPtr versionZeroHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 0 : 1;
}

TEST(PluginEntry, RefusesAHostThatReportsVersionZero) {
    const int before = liveEffects;
    EXPECT_EQ(createVst2Effect(&versionZeroHost, &makeTestEffect), nullptr);
    // An unchanged count shows that the factory was not run; a null return alone would not tell.
    EXPECT_EQ(liveEffects, before) << "nothing may be built for such a host";
    EXPECT_EQ(createVst2Effect(nullptr, &makeTestEffect), nullptr);
}

TEST(PluginEntry, HandsOutTheEffectRecordOfTheNewObject) {
    // No host object exists here; the callback answers the version question even so, and that is
    // enough for the effect to be created.
    AEffect* effect = createVst2Effect(&Vst2HostCallback::callback, &makeTestEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, kEffectMagic);
    // The caller now owns the effect, and closing it is what frees it.
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

}  // namespace
}  // namespace ostinar
