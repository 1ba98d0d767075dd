#include "plugshell/vst3/vst3_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "plugshell/algorithm_context.h"
#include "plugshell/algorithm_process.h"
#include "plugshell/log_shapes.h"
#include "plugshell/plugshell_parameters.h"
#include "plugshell/transport_reading.h"

namespace ostinar {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

template <class Interface>
Interface* Query(FUnknown* object) {
    if (object == nullptr) return nullptr;
    Interface* result = nullptr;
    if (object->queryInterface(Interface::iid, reinterpret_cast<void**>(&result)) != kResultOk)
        return nullptr;
    return result;
}

void Release(FUnknown* object) {
    if (object != nullptr) object->release();
}

}  // namespace

CVST3Loader::CVST3Loader(IPluginFactory* factory, const PClassInfo& classInfo, Plugshell_Parameters* owner)
    : mOwner(owner) {
    for (auto& channel : mMidiTables)
        for (auto& entry : channel) entry.store(-1);
    Initialize(factory, classInfo);
}

void CVST3Loader::Initialize(IPluginFactory* factory, const PClassInfo& classInfo) {
    if (factory == nullptr) return;
    void* made = nullptr;
    if (factory->createInstance(classInfo.cid, IAudioProcessor::iid, &made) != kResultOk || made == nullptr)
        return;
    mProcessor = static_cast<IAudioProcessor*>(made);
    // A plug-in may be one object that is its own controller.
    mController = Query<IEditController>(mProcessor);
    mSingleObject = mController != nullptr;
    mComponent = Query<IComponent>(mProcessor);
    if (mComponent == nullptr) return;
    if (!mSingleObject) {
        TUID controllerId;
        void* controller = nullptr;
        if (mComponent->getControllerClassId(controllerId) == kResultOk &&
            factory->createInstance(controllerId, IEditController::iid, &controller) == kResultOk)
            mController = static_cast<IEditController*>(controller);
    }
    std::printf("Init\n");
    if (mController != nullptr) {
        mUnitInfo = Query<IUnitInfo>(mController);
        mMidiMapping = Query<IMidiMapping>(mController);
    }
    FUnknown* host = static_cast<IHostApplication*>(this);
    if (mComponent->initialize(host) != kResultOk) return;
    mComponentInitialized = true;
    if (mController == nullptr) return;
    if (!mSingleObject) {
        if (mController->initialize(host) != kResultOk) return;
        mControllerInitialized = true;
    }
    mController->setComponentHandler(this);
    if (!mSingleObject) {
        IConnectionPoint* componentPoint = Query<IConnectionPoint>(mComponent);
        IConnectionPoint* controllerPoint = Query<IConnectionPoint>(mController);
        if (componentPoint != nullptr && controllerPoint != nullptr) {
            componentPoint->connect(controllerPoint);
            controllerPoint->connect(componentPoint);
            mConnected = true;
        }
        Release(componentPoint);
        Release(controllerPoint);
    }
    MemoryStream state;
    if (mComponent->getState(&state) == kResultOk) {
        state.seek(0, IBStream::kIBSeekSet, nullptr);
        mController->setComponentState(&state);
    }
    SetupParameters();
    SetupBuses();
    mTimer = std::make_unique<vst3::Timer>(*this, std::chrono::milliseconds(50));
    BuildMidiTables();
    mReady = true;
}

void CVST3Loader::SetupParameters() {
    const int32 count = std::max<int32>(mController->getParameterCount(), 0);
    mProcessorSlots.resize(count);
    mControllerSlots.resize(count);
    mInputChanges.setMaxParameters(count);
    mOutputChanges.setMaxParameters(count);
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        mController->getParameterInfo(i, info);
        mParameterIds.push_back(info.id);
        mIndexById.emplace(info.id, int(i));
    }
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        mProgramChanges[std::size_t(channel)] = ProgramChange{};
        UnitID unit = kRootUnitId;
        if (mUnitInfo == nullptr || mUnitInfo->getUnitByBus(kEvent, kInput, 0, channel, unit) != kResultOk)
            continue;
        for (int32 i = 0; i < count; ++i) {
            ParameterInfo info{};
            if (mController->getParameterInfo(i, info) != kResultOk) continue;
            if ((info.flags & ParameterInfo::kIsProgramChange) != 0 && info.unitId == unit) {
                mProgramChanges[std::size_t(channel)] = ProgramChange{int32(info.id), info.stepCount};
                break;
            }
        }
    }
}

void CVST3Loader::SetupBuses() {
    mInputBuses.clear();
    mOutputBuses.clear();
    mInputChannels.clear();
    mOutputChannels.clear();
    mInputEvents.reset();
    mOutputEvents.reset();
    int channels = 0;
    for (const BusDirection direction : {kInput, kOutput}) {
        auto& buses = direction == kInput ? mInputBuses : mOutputBuses;
        auto& counts = direction == kInput ? mInputChannels : mOutputChannels;
        const int32 count = mComponent->getBusCount(kAudio, direction);
        for (int32 i = 0; i < count; ++i) {
            BusInfo info{};
            if (mComponent->getBusInfo(kAudio, direction, i, info) != kResultOk) continue;
            if (info.busType == kMain) {
                mComponent->activateBus(kAudio, direction, i, true);
                buses.push_back(AudioBusBuffers{});
                counts.push_back(std::max<int32>(info.channelCount, 0));
                channels += std::max<int32>(info.channelCount, 0);
            } else if ((info.flags & BusInfo::kDefaultActive) != 0) {
                mComponent->activateBus(kAudio, direction, i, false);
            }
        }
    }
    mChannelPointers.assign(std::size_t(channels), nullptr);
    mScratch.assign(std::size_t(channels), std::vector<float>(kMaxVst3Block));
    if (mComponent->getBusCount(kEvent, kInput) > 0) {
        // Events reach a processor only on an active event bus.
        mComponent->activateBus(kEvent, kInput, 0, true);
        mInputEvents = std::make_unique<vst3::EventList>(kEventListCapacity);
    }
    if (mComponent->getBusCount(kEvent, kOutput) > 0)
        mOutputEvents = std::make_unique<vst3::EventList>(kEventListCapacity);
}

void CVST3Loader::BuildMidiTables() {
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        for (int entry = 0; entry < kMidiTableEntries; ++entry) {
            ParamID id = 0;
            const bool mapped =
                mMidiMapping != nullptr && mMidiMapping->getMidiControllerAssignment(
                                               0, int16(channel), CtrlNumber(entry), id) == kResultOk;
            mMidiTables[std::size_t(channel)][std::size_t(entry)].store(mapped ? int32(id) : -1);
        }
    }
}

int32 CVST3Loader::MappedParameter(int channel, int entry) const {
    if (channel < 0 || channel >= kMidiChannels || entry < 0 || entry >= kMidiTableEntries) return -1;
    return mMidiTables[std::size_t(channel)][std::size_t(entry)].load();
}

int CVST3Loader::IndexOf(ParamID id) const {
    const auto found = mIndexById.find(id);
    return found == mIndexById.end() ? -1 : found->second;
}

bool CVST3Loader::setupProcessing(double sampleRate) {
    if (!mReady) return false;
    ProcessSetup setup{kRealtime, kSample32, kMaxVst3Block, sampleRate};
    if (mProcessor->setupProcessing(setup) != kResultOk) return false;
    mProcessContext.sampleRate = sampleRate;
    mActive = mComponent->setActive(true) == kResultOk;
    return mActive;
}

void CVST3Loader::RedoBuses() {
    const RenderHold hold(mBusGate);
    const bool wasActive = mActive;
    if (mProcessing) mProcessor->setProcessing(false);
    mProcessing = false;
    if (mActive) mComponent->setActive(false);
    mActive = false;
    SetupBuses();
    if (wasActive) mActive = mComponent->setActive(true) == kResultOk;
}

void CVST3Loader::ApplyRestart() {
    // A restart asked while one is being redone (from the plug-in's own
    // setActive, or on another thread) stays pending for the timer's next
    // tick rather than wait for it.
    const std::unique_lock<std::mutex> one(mRestartLock, std::try_to_lock);
    if (!one.owns_lock()) return;
    const int32 flags = mPendingRestart.exchange(0);
    if ((flags & kIoChanged) != 0) RedoBuses();
    if ((flags & kMidiCCAssignmentChanged) != 0) BuildMidiTables();
}

void CVST3Loader::Process(Plugshell_AlgorithmContext& context) {
    const int frames = *context.mBufferSize;
    const RenderScope render(mBusGate);
    if (!render.rendering() || !mActive || frames > kMaxVst3Block) {
        SilenceOutputs(context.mOutputs, 0, frames);
        return;
    }
    mRenderThread.store(std::this_thread::get_id());
    ProcessContext& time = mProcessContext;
    time.state =
        ProcessContext::kProjectTimeMusicValid | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid;
    time.sampleRate = *context.mSampleRate;
    if (TransportReading reading; ReadTransport(context, reading)) {
        if (reading.playing) time.state |= ProcessContext::kPlaying;
        time.tempo = reading.tempo;
        time.timeSigNumerator = reading.numerator;
        time.timeSigDenominator = reading.denominator;
        time.projectTimeMusic = reading.quarters;
        time.projectTimeSamples = reading.samples;
    }

    if (mInputEvents) mInputEvents->clear();
    if (mOutputEvents) mOutputEvents->clear();
    mInputChanges.clear();
    mOutputChanges.clear();
    CHandleMidi::PushInputMidiEvents(context.mMidiInNode, *this);
    mProcessorSlots.drain([this](int index, double value) {
        int32 at = 0;
        if (IParamValueQueue* queue = mInputChanges.addParameterData(mParameterIds[std::size_t(index)], at))
            queue->addPoint(0, value, at);
    });

    // The AAX channels go to the active buses in order; what the buses want
    // beyond them comes from scratch buffers.
    std::size_t pointer = 0;
    for (const bool input : {true, false}) {
        auto& buses = input ? mInputBuses : mOutputBuses;
        const auto& counts = input ? mInputChannels : mOutputChannels;
        float** aax = input ? context.mInputs : context.mOutputs;
        const int aaxChannels = input ? kInputChannels : kOutputChannels;
        int next = 0;
        for (std::size_t bus = 0; bus < buses.size(); ++bus) {
            buses[bus].numChannels = counts[bus];
            buses[bus].silenceFlags = 0;
            buses[bus].channelBuffers32 = mChannelPointers.data() + pointer;
            for (int32 c = 0; c < counts[bus]; ++c, ++pointer, ++next) {
                float* scratch = mScratch[pointer].data();
                if (input && next >= aaxChannels) std::fill_n(scratch, frames, 0.0f);
                mChannelPointers[pointer] = next < aaxChannels ? aax[next] : scratch;
            }
        }
        if (!input) SilenceOutputs(context.mOutputs, next, frames);
    }

    ProcessData data;
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = int32(mInputBuses.size());
    data.numOutputs = int32(mOutputBuses.size());
    data.inputs = mInputBuses.empty() ? nullptr : mInputBuses.data();
    data.outputs = mOutputBuses.empty() ? nullptr : mOutputBuses.data();
    data.inputParameterChanges = &mInputChanges;
    data.outputParameterChanges = &mOutputChanges;
    data.inputEvents = mInputEvents.get();
    data.outputEvents = mOutputEvents.get();
    data.processContext = &mProcessContext;
    if (!mProcessing) {
        // Switched on once; a plug-in that does not implement it processes anyway.
        mProcessor->setProcessing(true);
        mProcessing = true;
    }
    mProcessor->process(data);

    for (int32 i = 0; i < mOutputChanges.getParameterCount(); ++i) {
        IParamValueQueue* queue = mOutputChanges.getParameterData(i);
        const int32 points = queue == nullptr ? 0 : queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        if (points > 0 && queue->getPoint(points - 1, offset, value) == kResultOk)
            mControllerSlots.post(IndexOf(queue->getParameterId()), value);
    }
}

void CVST3Loader::onTimer() {
    if (mPendingRestart.load() != 0) ApplyRestart();
    if (mController == nullptr) return;
    mControllerSlots.drain([this](int index, double value) {
        mController->setParamNormalized(mParameterIds[std::size_t(index)], value);
    });
}

template <class Tell>
bool CVST3Loader::TellAax(ParamID id, Tell tell) {
    const int index = IndexOf(id);
    if (index < 0) return false;
    if (mOwner != nullptr) tell(*mOwner, HostedParameterID(index).text);
    return true;
}

tresult PLUGIN_API CVST3Loader::getName(String128) { return kNotImplemented; }

tresult PLUGIN_API CVST3Loader::createInstance(TUID cid, TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    const FUID classId = FUID::fromTUID(cid);
    const FUID interfaceId = FUID::fromTUID(iid);
    if (classId == IMessage::iid && interfaceId == IMessage::iid) {
        *obj = new HostMessage;
        return kResultOk;
    }
    if (classId == IAttributeList::iid && interfaceId == IAttributeList::iid) {
        *obj = new HostAttributeList;
        return kResultOk;
    }
    return kResultFalse;
}

// An edit from the plug-in's editor: the AAX parameter is touched for its
// length, so a host in touch mode writes the changes between as automation.
tresult PLUGIN_API CVST3Loader::beginEdit(ParamID id) {
    const bool known =
        TellAax(id, [](Plugshell_Parameters& owner, const char* aaxId) { owner.TouchParameter(aaxId); });
    return known ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API CVST3Loader::performEdit(ParamID id, ParamValue valueNormalized) {
    const bool known = TellAax(id, [valueNormalized](Plugshell_Parameters& owner, const char* aaxId) {
        owner.SetParameterNormalizedValue(aaxId, valueNormalized);
    });
    if (!known) return kInvalidArgument;
    mProcessorSlots.post(IndexOf(id), valueNormalized);
    return kResultOk;
}

tresult PLUGIN_API CVST3Loader::endEdit(ParamID id) {
    const bool known =
        TellAax(id, [](Plugshell_Parameters& owner, const char* aaxId) { owner.ReleaseParameter(aaxId); });
    return known ? kResultOk : kInvalidArgument;
}

// Asked from the render itself (which a plug-in should not do, but some
// do), the redo is left to the timer: waiting here for the block to end
// would wait for ever.
tresult PLUGIN_API CVST3Loader::restartComponent(int32 flags) {
    const int32 redone = flags & (kIoChanged | kMidiCCAssignmentChanged);
    if (redone == 0) return kResultOk;
    mPendingRestart.fetch_or(redone);
    const bool fromRender = mBusGate.isRendering() && mRenderThread.load() == std::this_thread::get_id();
    if (!fromRender) ApplyRestart();
    return kResultOk;
}

tresult PLUGIN_API CVST3Loader::notifyUnitSelection(UnitID) { return kResultOk; }

tresult PLUGIN_API CVST3Loader::notifyProgramListChange(ProgramListID, int32) { return kResultOk; }

tresult PLUGIN_API CVST3Loader::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IHostApplication)
    QUERY_INTERFACE(iid, obj, IHostApplication::iid, IHostApplication)
    QUERY_INTERFACE(iid, obj, IComponentHandler::iid, IComponentHandler)
    QUERY_INTERFACE(iid, obj, IUnitHandler::iid, IUnitHandler)
    *obj = nullptr;
    return kNoInterface;
}

CVST3Loader::~CVST3Loader() {
    // First, so no restart redone on the timer switches anything on again.
    if (mTimer) mTimer->stop();
    if (mProcessing) mProcessor->setProcessing(false);
    if (mActive) mComponent->setActive(false);
    std::printf("Delete\n");
    if (mConnected) {
        IConnectionPoint* componentPoint = Query<IConnectionPoint>(mComponent);
        IConnectionPoint* controllerPoint = Query<IConnectionPoint>(mController);
        if (componentPoint != nullptr && controllerPoint != nullptr) {
            componentPoint->disconnect(controllerPoint);
            controllerPoint->disconnect(componentPoint);
        }
        Release(componentPoint);
        Release(controllerPoint);
    }
    if (mController != nullptr) mController->setComponentHandler(nullptr);
    if (mControllerInitialized) mController->terminate();
    if (mComponentInitialized) mComponent->terminate();
    Release(mMidiMapping);
    Release(mUnitInfo);
    Release(mController);
    Release(mComponent);
    Release(mProcessor);
}

}  // namespace ostinar
