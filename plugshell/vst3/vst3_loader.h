#pragma once

// The host side of one VST 3 plug-in: creates its processor, component and
// edit controller from the module's factory, initialises and connects them,
// activates the main buses, maps MIDI controllers, program changes, bend
// and after-touch to parameters, renders AAX blocks and carries parameter
// changes between the AAX side, the processor and the controller. It is the
// plug-in's host application, component handler and unit handler.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/render_gate.h"

#include "platform/aax/aax_midi.h"
#include "platform/vst3/event_list.h"
#include "platform/vst3/parameter_changes.h"
#include "platform/vst3/timer.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "plugshell/vst3/parameter_slots.h"

namespace ostinar {

class Plugshell_Parameters;
struct Plugshell_AlgorithmContext;

inline constexpr int kMidiChannels = 16;
// Controllers 0 to 127, then channel after-touch and pitch bend.
inline constexpr int kMidiTableEntries = 130;
inline constexpr int kAfterTouchEntry = 128;
inline constexpr int kPitchBendEntry = 129;
inline constexpr int kEventListCapacity = 2048;
// The longest block the processor is set up for; a longer AAX block is
// rendered as silence rather than overrun the plug-in's buffers.
inline constexpr int kMaxVst3Block = 4096;

class CVST3Loader : public Steinberg::Vst::IHostApplication,
                    public Steinberg::Vst::IComponentHandler,
                    public Steinberg::Vst::IUnitHandler,
                    public vst3::ITimerCallback {
public:
    CVST3Loader(Steinberg::IPluginFactory* factory, const Steinberg::PClassInfo& classInfo,
                Plugshell_Parameters* owner);
    virtual ~CVST3Loader();
    CVST3Loader(const CVST3Loader&) = delete;
    CVST3Loader& operator=(const CVST3Loader&) = delete;

    // Component and controller exist and were initialised.
    bool IsReady() const { return mReady; }
    Steinberg::Vst::IEditController* Controller() const { return mController; }
    Steinberg::Vst::IComponent* Component() const { return mComponent; }

    bool setupProcessing(double sampleRate);
    // One AAX block on the audio thread; allocates nothing.
    void Process(Plugshell_AlgorithmContext& context);
    // A change from the AAX side for the processor's next block.
    void QueueInputChange(int index, double value) { mProcessorSlots.post(index, value); }

    // The parameter a MIDI channel's controller (0..129) drives, or -1.
    Steinberg::int32 MappedParameter(int channel, int entry) const;

    // IHostApplication
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;
    // IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    // IUnitHandler
    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                                          Steinberg::int32 programIndex) override;
    // ITimerCallback: the processor's changes reach the controller.
    void onTimer() override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    friend class CHandleMidi;

    void Initialize(Steinberg::IPluginFactory* factory, const Steinberg::PClassInfo& classInfo);
    void SetupParameters();
    void SetupBuses();
    void BuildMidiTables();
    // Redoes what the restart requests since the last time asked for.
    void ApplyRestart();
    // The plug-in's buses changed: processing stops, the buses are taken
    // again and it starts anew, while blocks meanwhile are silent.
    void RedoBuses();
    int IndexOf(Steinberg::Vst::ParamID id) const;
    // Tells the owner about the parameter `id` under its AAX id; false for
    // an id the plug-in never listed.
    template <class Tell>
    bool TellAax(Steinberg::Vst::ParamID id, Tell tell);

    Plugshell_Parameters* mOwner;
    Steinberg::Vst::IAudioProcessor* mProcessor = nullptr;
    Steinberg::Vst::IComponent* mComponent = nullptr;
    Steinberg::Vst::IEditController* mController = nullptr;
    Steinberg::Vst::IUnitInfo* mUnitInfo = nullptr;
    Steinberg::Vst::IMidiMapping* mMidiMapping = nullptr;
    bool mSingleObject = false;
    bool mComponentInitialized = false;
    bool mControllerInitialized = false;
    bool mConnected = false;
    bool mReady = false;
    bool mActive = false;
    bool mProcessing = false;

    Steinberg::Vst::ProcessContext mProcessContext{};
    std::unique_ptr<vst3::EventList> mInputEvents;
    std::unique_ptr<vst3::EventList> mOutputEvents;
    vst3::ParameterChanges mInputChanges;
    vst3::ParameterChanges mOutputChanges;
    // AAX side to processor; processor and MIDI to controller.
    ParameterSlots mProcessorSlots;
    ParameterSlots mControllerSlots;
    std::vector<Steinberg::Vst::ParamID> mParameterIds;
    std::unordered_map<Steinberg::Vst::ParamID, int> mIndexById;

    std::array<std::array<std::atomic<Steinberg::int32>, kMidiTableEntries>, kMidiChannels> mMidiTables;
    struct ProgramChange {
        Steinberg::int32 id = -1;
        Steinberg::int32 stepCount = 0;
    };
    std::array<ProgramChange, kMidiChannels> mProgramChanges;

    // The active audio buses and their channel counts; channels beyond the
    // AAX arrays go to scratch buffers.
    std::vector<Steinberg::Vst::AudioBusBuffers> mInputBuses;
    std::vector<Steinberg::Vst::AudioBusBuffers> mOutputBuses;
    std::vector<Steinberg::int32> mInputChannels;
    std::vector<Steinberg::int32> mOutputChannels;
    std::vector<float*> mChannelPointers;
    std::vector<std::vector<float>> mScratch;

    // Keeps the render out while the buses are redone; a render never
    // waits on it.
    RenderGate mBusGate;
    // The thread of the latest render: a restart asked from inside it is
    // left to the timer, which may wait for the block to end.
    std::atomic<std::thread::id> mRenderThread{};
    // Restart requests (kIoChanged, kMidiCCAssignmentChanged) not yet done,
    // and the one redoing them at a time.
    std::atomic<Steinberg::int32> mPendingRestart{0};
    std::mutex mRestartLock;

    std::unique_ptr<vst3::Timer> mTimer;
};

// The AAX MIDI input of one block as VST 3 events and parameter changes.
class CHandleMidi {
public:
    static void PushInputMidiEvents(AAX_IMIDINode* node, CVST3Loader& loader);
};

}  // namespace ostinar
