// The plug-in object in process: construction and teardown, the instance
// count, the preset library on disk, names and indices from the host, the
// sample rate given to the engine, preset codes and learn targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/host/host_callback.h"
#include "plugin/ostinar.h"
#include "headless_editor.h"
#include "presets/shared_preset_store.h"
#include "plugin_test_support.h"
#include "plugin/params/parameter_names.h"

namespace ostinar {
namespace {

struct Deleter {
    void operator()(COstinar* p) const { delete p; }
};
using Instance = std::unique_ptr<COstinar, Deleter>;

class OstinarObject : public test::PrivateDataFolder {
protected:
    HeadlessEditorScope headless;
    Instance create() {
        Vst2HostCallback::CreationScope scope(host);
        return Instance(static_cast<COstinar*>(createEffectInstance(&Vst2HostCallback::callback)));
    }
    Vst2HostCallback host;
};

TEST_F(OstinarObject, FailedEditorRefusesOnlyThatCreation) {
    auto& factory = COstinar::editorFactory();
    const auto previous = factory.load();
    factory.store([](COstinar&) { return std::unique_ptr<PluginEditor>(); });
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(VstInstInterface::instanceCount(), 0);
    factory.store(previous);
    Instance plugin = create();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->isReady());
    EXPECT_EQ(plugin->engineRate(), 44100.0f);
    EXPECT_EQ(plugin->hostTempo(), 120.0);
    EXPECT_EQ(plugin->synthEngine().sampleRate, 44100.0f);
}

// An editor that checks, when it is destroyed, that what it reaches into is
// still there.
struct WatchingEditor : PluginEditor {
    explicit WatchingEditor(COstinar& p) : plugin(p) {}
    ~WatchingEditor() override {
        sawRecord = plugin.programs != nullptr;
        sawEngine = plugin.synthEngine().isPrepared();
    }
    void setParameter(int32_t, float) override {}
    void setMidiChannel(int) override {}
    void presetChanged() override {}
    COstinar& plugin;
    static inline bool sawRecord = false;
    static inline bool sawEngine = false;
};

TEST_F(OstinarObject, TeardownDeletesTheEditorBeforeTheEngineAndRecord) {
    auto& factory = COstinar::editorFactory();
    const auto previous = factory.load();
    factory.store([](COstinar& p) { return std::unique_ptr<PluginEditor>(new WatchingEditor(p)); });
    Instance plugin = create();
    factory.store(previous);
    ASSERT_NE(plugin, nullptr);
    plugin.reset();
    EXPECT_TRUE(WatchingEditor::sawRecord);
    EXPECT_TRUE(WatchingEditor::sawEngine);
}

TEST_F(OstinarObject, InstancesShareOneLibraryThatTheLastOneReleases) {
    Instance a = create();
    Instance b = create();
    EXPECT_EQ(VstInstInterface::instanceCount(), 2);
    EXPECT_EQ(&a->presetStore(), &b->presetStore());
    EXPECT_EQ(sharedPresetStore(), &a->presetStore());
    a.reset();
    EXPECT_EQ(VstInstInterface::instanceCount(), 1);
    EXPECT_EQ(b->bankCountWithAll(), 1);
    b.reset();
    EXPECT_EQ(VstInstInterface::instanceCount(), 0);
    EXPECT_EQ(sharedPresetStore(), nullptr);
    // A library written now is seen only by a library built anew.
    writeLibrary({{"Pads", {{"Soft", {"One"}}}}});
    Instance c = create();
    EXPECT_EQ(c->bankCountWithAll(), 2);
}

TEST_F(OstinarObject, ParallelConstructionKeepsTheCountAndRefusesNothing) {
    std::atomic<int> refused{0};
    auto churn = [&] {
        for (int i = 0; i < 10; ++i) {
            Instance p = create();
            if (!p) ++refused;
        }
    };
    std::thread t1(churn), t2(churn), t3(churn);
    t1.join();
    t2.join();
    t3.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(VstInstInterface::instanceCount(), 0);
}

TEST_F(OstinarObject, FirstPresetIsLoadedWithItsPathCutToTheField) {
    const std::string bank(255, 'B'), sub(255, 'S'), preset(255, 'P');
    writeLibrary({{bank, {{sub, {preset}}}}});
    Instance plugin = create();
    const ProgramRecord& record = plugin->programRecord();
    const char* end = static_cast<const char*>(std::memchr(record.presetPath, 0, sizeof record.presetPath));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(record.presetPath, end), std::string(63, 'B'));
    // Every stored id reached the editor as the preset was re-sent.
    auto* editor = static_cast<HeadlessEditor*>(plugin->pluginEditor());
    for (ParameterId id = 0; id < kStoredParameterCount; ++id)
        ASSERT_GE(editor->notificationsOf(id), 1) << id;
    EXPECT_EQ(plugin->presetNameByCode(1001001), preset.substr(0, 255));
}

TEST_F(OstinarObject, ProgramNamesOfAnyLengthStayInsideTheirBuffers) {
    Instance plugin = create();
    std::string longName(5000, 'n');
    plugin->setProgramName(longName.data());
    char name[kVstMaxProgNameLen + 8];
    std::memset(name, '#', sizeof name);
    plugin->getProgramName(name);
    EXPECT_EQ(std::string(name), std::string(kVstMaxProgNameLen - 1, 'n'));
    EXPECT_EQ(name[kVstMaxProgNameLen], '#');
    EXPECT_EQ(plugin->programRecord().programNameText(),
              std::string(ProgramRecord::kProgramNameBytes - 1, 'n'));
}

TEST_F(OstinarObject, NegativeAndLargeIndicesAreRefused) {
    Instance plugin = create();
    char text[64] = {};
    VstPinProperties pin{};
    for (VstInt32 index : {-1, -100000, 1, 2, 1 << 30}) {
        EXPECT_FALSE(plugin->getProgramNameIndexed(0, index, text)) << index;
        EXPECT_FALSE(plugin->copyProgram(index)) << index;
        plugin->setProgram(index);
        EXPECT_EQ(plugin->getProgram(), 0);
    }
    for (VstInt32 index : {-1, 2, 1 << 30}) EXPECT_FALSE(plugin->getOutputProperties(index, &pin)) << index;
    ASSERT_TRUE(plugin->getOutputProperties(1, &pin));
    EXPECT_STREQ(pin.label, "Vstx 2");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    EXPECT_TRUE(plugin->copyProgram(0));
}

TEST_F(OstinarObject, ChunkHandedOutIsASnapshotThatLaterChangesLeaveAlone) {
    Instance plugin = create();
    void* data = nullptr;
    ASSERT_EQ(plugin->getChunk(&data, false), 3392);
    ASSERT_NE(data, &plugin->programRecord());
    std::vector<char> before(static_cast<char*>(data), static_cast<char*>(data) + 3392);
    plugin->setParameter(param::NIVEAU_SUSTAIN_VCA1, 0.3f);
    plugin->setProgramName(const_cast<char*>("changed"));
    EXPECT_EQ(std::memcmp(data, before.data(), before.size()), 0);
}

// A rate that is not at least 1 (NaN included) runs the engine at 1 Hz; a rate past 768 kHz, where
// the engine's delay lines alone would take gigabytes, leaves it at the rate it had.
TEST_F(OstinarObject, SampleRatesBelowOneRunAt1HzAndRatesPastAnyAudioRateNeverReachTheEngine) {
    Instance plugin = create();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float given;
        float engine;
    };
    for (const Case& c :
         {Case{48000.0f, 48000.0f}, Case{0.0f, 1.0f}, Case{96000.0f, 96000.0f}, Case{-96000.0f, 1.0f},
          Case{48000.0f, 48000.0f}, Case{nan, 1.0f}, Case{48000.0f, 48000.0f}, Case{-inf, 1.0f},
          Case{48000.0f, 48000.0f}, Case{inf, 48000.0f}, Case{0.5f, 1.0f}, Case{1.0f, 1.0f},
          Case{44100.0f, 44100.0f}, Case{1e9f, 44100.0f}, Case{1.21e20f, 44100.0f}, Case{4.3e37f, 44100.0f},
          Case{768000.0f, 768000.0f}, Case{768100.0f, 768000.0f}, Case{44100.0f, 44100.0f}}) {
        plugin->setSampleRate(c.given);
        EXPECT_EQ(plugin->engineRate(), c.engine) << c.given;
        EXPECT_EQ(plugin->synthEngine().sampleRate, c.engine) << c.given;
        EXPECT_EQ(plugin->engineRateInverse(), 1.0f / c.engine) << c.given;
        EXPECT_EQ(plugin->reconfiguring.load(), 0);
    }
    plugin->setBlockSize(4096);
    EXPECT_EQ(plugin->engineBlockSize, 4096);
    EXPECT_EQ(plugin->synthEngine().blockSize, 44);
}

TEST_F(OstinarObject, AChunkWithAFullPathFieldIsSavedBackTerminated) {
    Instance plugin = create();
    void* data = nullptr;
    plugin->getChunk(&data, false);
    ProgramRecord record;
    std::memcpy(&record, data, sizeof record);
    // 64 bytes without a terminator: "Bank/Sub/" and then the preset's letters.
    std::string full = "Bank/Sub/" + std::string(ProgramRecord::kPresetPathBytes - 9, 'P');
    std::memcpy(record.presetPath, full.data(), ProgramRecord::kPresetPathBytes);
    plugin->setChunk(&record, sizeof record, false);
    ASSERT_EQ(plugin->getChunk(&data, false), 3392);
    const auto* saved = static_cast<const ProgramRecord*>(data);
    const void* end = std::memchr(saved->presetPath, 0, sizeof saved->presetPath);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(saved->presetPath), full.substr(0, ProgramRecord::kPresetPathBytes - 1));
}

TEST_F(OstinarObject, ChunkSetsTheEditorsMidiChannel) {
    Instance plugin = create();
    void* data = nullptr;
    plugin->getChunk(&data, false);
    ProgramRecord record;
    std::memcpy(&record, data, sizeof record);
    record.midiChannel = 9.0f;
    plugin->setChunk(&record, sizeof record, false);
    EXPECT_EQ(plugin->getMidiInputChannel(), 9);
    EXPECT_EQ(static_cast<HeadlessEditor*>(plugin->pluginEditor())->midiChannel(), 9);
}

TEST_F(OstinarObject, PresetCodesWalkTheLibraryInOrderThenTheMergedBank) {
    writeLibrary({{"Alpha", {{"Lead", {"L1", "L2"}}, {"Bass", {"B1"}}}}, {"Beta", {{"Lead", {"L3"}}}}});
    Instance plugin = create();
    std::vector<int> codes;
    for (int code = plugin->nextPresetCode(-5); code != -1 && codes.size() < 20;
         code = plugin->nextPresetCode(code))
        codes.push_back(code);
    // The walk covers the real banks; the merged "All" bank (Lead: L1, L2, L3;
    // Bass: B1) is reached by its code only.
    EXPECT_EQ(codes, (std::vector<int>{1001001, 1001002, 1002001, 2001001}));
    EXPECT_EQ(plugin->presetNameByCode(3001003), "L3");
    EXPECT_EQ(plugin->presetNameByCode(3002001), "B1");
    EXPECT_EQ(plugin->presetNameByCode(9001001), "Error");
    EXPECT_EQ(plugin->selectPresetByCode(2001001), 0);
    EXPECT_EQ(plugin->programRecord().presetPath, std::string("Beta/Lead/L3"));
    EXPECT_EQ(plugin->selectPresetByCode(3001002), 0);
    EXPECT_EQ(plugin->programRecord().presetPath, std::string("All/Lead/L2"));
}

TEST_F(OstinarObject, LearnTargetsKeepFifteenAndOverwriteTheLast) {
    Instance plugin = create();
    for (int i = 0; i < 20; ++i) plugin->addLearnTarget(100 + i);
    EXPECT_EQ(plugin->learnTargetCount(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(plugin->learnTarget(i), 100 + i);
    EXPECT_EQ(plugin->learnTarget(15), 119);
    plugin->clearLearnTargets();
    EXPECT_EQ(plugin->learnTargetCount(), 0);
    EXPECT_TRUE(plugin->isMidiLearnable(411));
    EXPECT_FALSE(plugin->isMidiLearnable(412));
}

TEST_F(OstinarObject, ToolbarGesturesNeverReachTheHost) {
    Instance plugin = create();
    host.attach(plugin->getAeffect());
    host.clearRecords();
    for (int id : {9107, 9111, 9112, 9113}) EXPECT_TRUE(plugin->beginEdit(id));
    plugin->beginEdit(9110);
    plugin->endEdit(9112);
    plugin->endEdit(5);
    EXPECT_EQ(host.beginEdits(), std::vector<VstInt32>{9110});
    EXPECT_EQ(host.endEdits(), std::vector<VstInt32>{5});
}

TEST_F(OstinarObject, HostChecksCompareWholeStrings) {
    Instance plugin = create();
    host.attach(plugin->getAeffect());
    host.setVendorString("ProTools");
    EXPECT_TRUE(plugin->isHostProTools());
    host.setVendorString("ProTools 2");
    EXPECT_FALSE(plugin->isHostProTools());
    host.setProductString("Logic Pro");
    EXPECT_TRUE(plugin->isHostLogic());
    host.setProductString("");
    EXPECT_TRUE(plugin->isHostLogic());
    host.setProductString("Live");
    EXPECT_FALSE(plugin->isHostLogic());
    EXPECT_FALSE(plugin->hostNeedsEditorOffset());
}

}  // namespace
}  // namespace ostinar
