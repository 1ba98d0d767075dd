// A VST 3 module for Plugshell's tests, written on the VST 3 interface
// headers alone: a processor that is its own component, and a separate
// edit controller with MIDI mapping and unit information, six parameters,
// one event input bus and a stereo output, connected to each other. It
// records the states, events, parameter changes and controller settings it
// receives in a probe the test reads through an exported function, reports
// the parameter changes a test gives it from its processor, prints the
// host's teardown calls as they come, and tells its host of edits, restarts
// and unit notifications when a test asks through another.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "tests/plugshell/vst3/vst3_probe.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using ostinar::test::Vst3Bytes;
using ostinar::test::Vst3Probe;

namespace {

Vst3Probe probe{};
// The controller's component handler, as the host gave it.
IComponentHandler* handler = nullptr;
// The host contexts given to initialize, until terminate.
FUnknown* componentHost = nullptr;
FUnknown* controllerHost = nullptr;
// The thread of the latest process call.
std::atomic<std::thread::id> renderThread{};

void printLifecycle(const char* what) {
    if (std::atomic_ref<int>(probe.printLifecycle).load() != 0) std::printf("fixture %s\n", what);
}

const FUID kFixtureClass(0x4F535431, 0x46495854, 0x55524556, 0x53543301);

void title(String128 out, const char* text) {
    std::size_t i = 0;
    for (; text[i] != 0 && i < 127; ++i) out[i] = char16(text[i]);
    out[i] = 0;
}

void readAll(IBStream* stream, Vst3Bytes& into) {
    into.size = 0;
    int32 read = 0;
    if (stream != nullptr && stream->read(into.bytes, ostinar::test::kVst3ProbeRoom, &read) == kResultOk)
        into.size = read;
}

tresult writeAll(IBStream* stream, const Vst3Bytes& from) {
    if (stream == nullptr) return kInvalidArgument;
    int32 written = 0;
    return from.size == 0 ? kResultOk
                          : stream->write(const_cast<std::uint8_t*>(from.bytes), from.size, &written);
}

const FUID kControllerClass(0x4F535431, 0x46495854, 0x55524556, 0x53543302);

// Reference counting shared by the two objects.
class Counted {
protected:
    virtual ~Counted() = default;
    uint32 addReference() { return ++mReferences; }
    uint32 dropReference() {
        const uint32 left = --mReferences;
        if (left == 0) delete this;
        return left;
    }

private:
    uint32 mReferences = 1;
};

// The connection between component and controller; the messages are not used.
class Connection : public IConnectionPoint {
public:
    explicit Connection(const char* disconnected) : mDisconnected(disconnected) {}
    tresult PLUGIN_API connect(IConnectionPoint* other) override {
        return other == nullptr ? kInvalidArgument : kResultOk;
    }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override {
        printLifecycle(mDisconnected);
        return kResultOk;
    }
    tresult PLUGIN_API notify(IMessage*) override { return kResultOk; }

private:
    const char* mDisconnected;
};

// Processor and component: renders a constant level and records what it gets.
class FixtureProcessor : public IComponent, public IAudioProcessor, public Connection, private Counted {
public:
    FixtureProcessor() : Connection("component disconnected") {}
    ~FixtureProcessor() override { printLifecycle("processor destroyed"); }
    tresult PLUGIN_API initialize(FUnknown* context) override {
        componentHost = context;
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override {
        ++probe.terminated;
        componentHost = nullptr;
        printLifecycle("component terminated");
        return kResultOk;
    }

    tresult PLUGIN_API getControllerClassId(TUID classId) override {
        kControllerClass.toTUID(classId);
        return kResultOk;
    }
    tresult PLUGIN_API setIoMode(IoMode) override { return kResultOk; }
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override {
        if (type == kAudio) return dir == kOutput ? 1 : 0;
        return dir == kInput ? 1 : 0;
    }
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override {
        if (index != 0 || getBusCount(type, dir) == 0) return kInvalidArgument;
        bus = BusInfo{};
        bus.mediaType = type;
        bus.direction = dir;
        bus.channelCount = type == kAudio ? probe.outputChannels : 16;
        if (type == kAudio) ++probe.outputBusQueries;
        bus.busType = kMain;
        bus.flags = BusInfo::kDefaultActive;
        return kResultOk;
    }
    tresult PLUGIN_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32, TBool state) override {
        if (type == kEvent && dir == kInput) probe.activeEventBus = state ? 1 : 0;
        return kResultOk;
    }
    tresult PLUGIN_API setActive(TBool state) override {
        // Also from the host's timer thread, while a test watches.
        std::atomic_ref<int>(state ? probe.activations : probe.deactivations).fetch_add(1);
        if (!state) {
            printLifecycle("deactivated");
            std::this_thread::sleep_for(std::chrono::milliseconds(probe.deactivationMs));
        }
        if (state && probe.restartFromActivation != 0 && handler != nullptr)
            probe.restartAnswer = handler->restartComponent(std::exchange(probe.restartFromActivation, 0));
        return kResultOk;
    }
    tresult PLUGIN_API setState(IBStream* state) override {
        ++probe.componentSetStates;
        readAll(state, probe.lastComponentSet);
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override { return writeAll(state, probe.componentState); }

    tresult PLUGIN_API setBusArrangements(SpeakerArrangement*, int32, SpeakerArrangement*, int32) override {
        return kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection, int32, SpeakerArrangement& arrangement) override {
        arrangement = SpeakerArr::kStereo;
        return kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(int32 size) override {
        return size == kSample32 ? kResultOk : kResultFalse;
    }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override {
        probe.sampleRate = setup.sampleRate;
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing(TBool state) override {
        if (state) ++probe.processingStarts;
        if (!state) printLifecycle("processing off");
        return kResultOk;
    }
    tresult PLUGIN_API process(ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override { return 0; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IComponent)
        QUERY_INTERFACE(iid, obj, IPluginBase::iid, IComponent)
        QUERY_INTERFACE(iid, obj, IComponent::iid, IComponent)
        QUERY_INTERFACE(iid, obj, IAudioProcessor::iid, IAudioProcessor)
        QUERY_INTERFACE(iid, obj, IConnectionPoint::iid, IConnectionPoint)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return dropReference(); }
};

tresult PLUGIN_API FixtureProcessor::process(ProcessData& data) {
    ++probe.processCalls;
    renderThread.store(std::this_thread::get_id());
    constexpr int kRoom = ostinar::test::kVst3ProbeRoom;
    if (data.inputEvents != nullptr) {
        for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i) {
            Event event{};
            if (data.inputEvents->getEvent(i, event) != kResultOk || probe.eventCount >= kRoom) continue;
            Vst3Probe::Received& r = probe.events[probe.eventCount++];
            r = Vst3Probe::Received{event.type, 0, 0, 0.0f, event.sampleOffset, event.flags};
            if (event.type == Event::kNoteOnEvent) {
                r.channel = event.noteOn.channel;
                r.pitch = event.noteOn.pitch;
                r.value = event.noteOn.velocity;
            } else if (event.type == Event::kNoteOffEvent) {
                r.channel = event.noteOff.channel;
                r.pitch = event.noteOff.pitch;
                r.value = event.noteOff.velocity;
            } else if (event.type == Event::kPolyPressureEvent) {
                r.channel = event.polyPressure.channel;
                r.pitch = event.polyPressure.pitch;
                r.value = event.polyPressure.pressure;
            }
        }
    }
    if (data.inputParameterChanges != nullptr) {
        for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i) {
            IParamValueQueue* queue = data.inputParameterChanges->getParameterData(i);
            for (int32 p = 0; queue != nullptr && p < queue->getPointCount(); ++p) {
                Vst3Probe::Change change{queue->getParameterId(), 0, 0.0};
                queue->getPoint(p, change.offset, change.value);
                if (probe.changeCount < kRoom) probe.changes[probe.changeCount++] = change;
            }
        }
    }
    for (int32 bus = 0; bus < data.numOutputs; ++bus)
        for (int32 c = 0; c < data.outputs[bus].numChannels; ++c)
            std::fill_n(data.outputs[bus].channelBuffers32[c], data.numSamples, 0.25f);
    if (data.outputParameterChanges != nullptr) {
        for (int i = 0; i < probe.outputChangeCount; ++i) {
            const Vst3Probe::Change& change = probe.outputChanges[i];
            int32 queueIndex = 0;
            int32 pointIndex = 0;
            if (IParamValueQueue* queue =
                    data.outputParameterChanges->addParameterData(change.id, queueIndex))
                queue->addPoint(change.offset, change.value, pointIndex);
        }
    }
    probe.outputChangeCount = 0;
    if (probe.restartFromProcess != 0 && handler != nullptr) {
        probe.restartAnswer = handler->restartComponent(std::exchange(probe.restartFromProcess, 0));
    }
    return kResultOk;
}

// The edit controller with the MIDI mapping and the one root unit.
class FixtureController : public IEditController,
                          public IMidiMapping,
                          public IUnitInfo,
                          public Connection,
                          private Counted {
public:
    FixtureController() : Connection("controller disconnected") {}
    ~FixtureController() override { printLifecycle("controller destroyed"); }
    tresult PLUGIN_API initialize(FUnknown* context) override {
        controllerHost = context;
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override {
        ++probe.terminated;
        controllerHost = nullptr;
        printLifecycle("controller terminated");
        return kResultOk;
    }

    tresult PLUGIN_API setComponentState(IBStream* state) override {
        ++probe.controllerComponentStates;
        readAll(state, probe.lastControllerComponentSet);
        return kResultOk;
    }
    tresult PLUGIN_API setState(IBStream* state) override {
        ++probe.controllerSetStates;
        readAll(state, probe.lastControllerSet);
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override { return writeAll(state, probe.controllerState); }
    int32 PLUGIN_API getParameterCount() override { return ostinar::test::kVst3FixtureParams; }
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override {
        static const char* const kTitles[] = {"Cutoff", "Mod Wheel", "Bend", "Pressure", "Program", "Hidden"};
        if (index < 0 || index >= int32(ostinar::test::kVst3FixtureParams)) return kInvalidArgument;
        info = ParameterInfo{};
        info.id = ParamID(index);
        title(info.title, kTitles[index]);
        info.defaultNormalizedValue = 0.125 * index;
        info.unitId = kRootUnitId;
        info.flags = ParameterInfo::kCanAutomate;
        if (index == ostinar::test::kProgramParam) {
            info.flags |= ParameterInfo::kIsProgramChange;
            info.stepCount = probe.programStepCount;
        }
        if (index == ostinar::test::kHiddenParam) info.flags = ParameterInfo::kIsHidden;
        return kResultOk;
    }
    tresult PLUGIN_API getParamStringByValue(ParamID, ParamValue, String128) override {
        return kNotImplemented;
    }
    tresult PLUGIN_API getParamValueByString(ParamID, TChar*, ParamValue&) override {
        return kNotImplemented;
    }
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue value) override { return value; }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue value) override { return value; }
    ParamValue PLUGIN_API getParamNormalized(ParamID) override { return 0.0; }
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override {
        std::lock_guard<std::mutex> lock(probe.controllerLock);
        if (probe.controllerSetCount < ostinar::test::kVst3ProbeRoom)
            probe.controllerSets[probe.controllerSetCount++] = Vst3Probe::Change{id, 0, value};
        if (std::this_thread::get_id() == renderThread.load()) ++probe.controllerSetsOnRenderThread;
        printLifecycle("controller set");
        return kResultOk;
    }
    tresult PLUGIN_API setComponentHandler(IComponentHandler* given) override {
        handler = given;
        if (given == nullptr) printLifecycle("handler cleared");
        return kResultOk;
    }
    IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

    tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16, CtrlNumber number,
                                                   ParamID& id) override {
        if (busIndex != 0) return kResultFalse;
        if (number == probe.cutoffController) {
            id = ostinar::test::kCutoffParam;
            return kResultOk;
        }
        switch (number) {
            case kCtrlModWheel:
                id = ostinar::test::kModWheelParam;
                return kResultOk;
            case kPitchBend:
                id = ostinar::test::kBendParam;
                return kResultOk;
            case kAfterTouch:
                id = ostinar::test::kPressureParam;
                return kResultOk;
            default:
                return kResultFalse;
        }
    }

    int32 PLUGIN_API getUnitCount() override { return 1; }
    tresult PLUGIN_API getUnitInfo(int32, UnitInfo&) override { return kNotImplemented; }
    int32 PLUGIN_API getProgramListCount() override { return 0; }
    tresult PLUGIN_API getProgramListInfo(int32, ProgramListInfo&) override { return kNotImplemented; }
    tresult PLUGIN_API getProgramName(ProgramListID, int32, String128) override { return kNotImplemented; }
    tresult PLUGIN_API getProgramInfo(ProgramListID, int32, Steinberg::Vst::CString, String128) override {
        return kNotImplemented;
    }
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override {
        return kNotImplemented;
    }
    UnitID PLUGIN_API getSelectedUnit() override { return kRootUnitId; }
    tresult PLUGIN_API selectUnit(UnitID) override { return kResultOk; }
    tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32,
                                    UnitID& unitId) override {
        if (type != kEvent || dir != kInput || busIndex != 0) return kResultFalse;
        unitId = kRootUnitId;
        return kResultOk;
    }
    tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override { return kNotImplemented; }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IEditController)
        QUERY_INTERFACE(iid, obj, IPluginBase::iid, IEditController)
        QUERY_INTERFACE(iid, obj, IEditController::iid, IEditController)
        QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
        QUERY_INTERFACE(iid, obj, IUnitInfo::iid, IUnitInfo)
        QUERY_INTERFACE(iid, obj, IConnectionPoint::iid, IConnectionPoint)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return dropReference(); }
};

class FixtureFactory : public IPluginFactory2 {
public:
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override {
        *info = PFactoryInfo("CORVANE", "https://example.invalid", "", PFactoryInfo::kUnicode);
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override { return 2; }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override {
        PClassInfo2 info2;
        if (getClassInfo2(index, &info2) != kResultOk) return kInvalidArgument;
        *info = PClassInfo(info2.cid, info2.cardinality, info2.category, info2.name);
        return kResultOk;
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override {
        // A class of another kind comes first: the host must pick by category.
        TUID cid;
        if (index == 0) {
            kControllerClass.toTUID(cid);
            *info = PClassInfo2(cid, PClassInfo::kManyInstances, "Component Controller Class",
                                "Fixture Controller", 0, "", "CORVANE", "0.9.0", "3.7.0");
            return kResultOk;
        }
        if (index != 1) return kInvalidArgument;
        kFixtureClass.toTUID(cid);
        *info = PClassInfo2(cid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Fixture Synth", 0,
                            "Instrument", "CORVANE", "1.2.3", "3.7.0");
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override {
        const FUID classId = FUID::fromTUID(reinterpret_cast<const char*>(cid));
        FUnknown* made = nullptr;
        if (classId == kFixtureClass)
            made = static_cast<IComponent*>(new FixtureProcessor);
        else if (classId == kControllerClass)
            made = static_cast<IEditController*>(new FixtureController);
        if (made == nullptr) return kNoInterface;
        const tresult result = made->queryInterface(reinterpret_cast<const char*>(iid), obj);
        made->release();
        return result;
    }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory)
        QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory)
        QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

FixtureFactory factory;

}  // namespace

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() { return &factory; }
extern "C" SMTG_EXPORT_SYMBOL bool ModuleEntry(void*) { return true; }
extern "C" SMTG_EXPORT_SYMBOL bool ModuleExit() { return true; }
extern "C" SMTG_EXPORT_SYMBOL Vst3Probe* vst3_fixture_probe() { return &probe; }
extern "C" SMTG_EXPORT_SYMBOL int32 vst3_fixture_tell_host(ostinar::test::Vst3HandlerCall call,
                                                           uint32 idOrFlags, double value) {
    using ostinar::test::Vst3HandlerCall;
    if (handler == nullptr) return kNotInitialized;
    switch (call) {
        case Vst3HandlerCall::BeginEdit:
            return handler->beginEdit(idOrFlags);
        case Vst3HandlerCall::PerformEdit:
            return handler->performEdit(idOrFlags, value);
        case Vst3HandlerCall::EndEdit:
            return handler->endEdit(idOrFlags);
        case Vst3HandlerCall::Restart:
            return handler->restartComponent(int32(idOrFlags));
        case Vst3HandlerCall::UnitSelection:
        case Vst3HandlerCall::ProgramListChange:
            break;
    }
    IUnitHandler* units = nullptr;
    if (handler->queryInterface(IUnitHandler::iid, reinterpret_cast<void**>(&units)) != kResultOk ||
        units == nullptr)
        return kNoInterface;
    const tresult answer = call == Vst3HandlerCall::UnitSelection
                               ? units->notifyUnitSelection(UnitID(idOrFlags))
                               : units->notifyProgramListChange(ProgramListID(idOrFlags), int32(value));
    units->release();
    return answer;
}
extern "C" SMTG_EXPORT_SYMBOL void vst3_fixture_host_contexts(void** component, void** controller) {
    *component = componentHost;
    *controller = controllerHost;
}
