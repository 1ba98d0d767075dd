#pragma once

// What the VST 3 fixture module lets a test see of itself and shape,
// through the function it exports beside its factory.

#include <cstdint>
#include <mutex>

namespace ostinar::test {

inline constexpr int kVst3ProbeRoom = 64;

// The fixture's parameters, by id (which is also their index).
enum Vst3FixtureParameter : std::uint32_t {
    kCutoffParam = 0,    // controller 74
    kModWheelParam = 1,  // controller 1
    kBendParam = 2,      // pitch bend
    kPressureParam = 3,  // channel after-touch
    kProgramParam = 4,   // the program change of the root unit
    kHiddenParam = 5,
    kVst3FixtureParams = 6,
};

struct Vst3Bytes {
    int size;
    std::uint8_t bytes[kVst3ProbeRoom];
};

struct Vst3Probe {
    // Read when the instance is created: the program parameter's steps.
    int programStepCount;
    // What getState writes, and what setState and setComponentState read.
    Vst3Bytes componentState;
    Vst3Bytes controllerState;
    int componentSetStates;
    int controllerSetStates;
    int controllerComponentStates;
    Vst3Bytes lastComponentSet;
    Vst3Bytes lastControllerSet;
    Vst3Bytes lastControllerComponentSet;

    int processCalls;
    int activeEventBus;
    struct Change {
        std::uint32_t id;
        std::int32_t offset;
        double value;
    };
    int changeCount;
    Change changes[kVst3ProbeRoom];
    struct Received {
        int type;
        int channel;
        int pitch;
        float value;
        std::int32_t offset;
        int flags;
    };
    int eventCount;
    Received events[kVst3ProbeRoom];
    // setParamNormalized on the controller, from whatever thread.
    std::mutex controllerLock;
    int controllerSetCount;
    Change controllerSets[kVst3ProbeRoom];
    double sampleRate;
    int terminated;

    // The main output's channels and the controller that drives the cutoff,
    // as the plug-in reports them; a test changes them and asks the host to
    // take them again.
    int outputChannels;
    int cutoffController;
    // Flags of a restart the plug-in asks for from inside its next process
    // call (0: none), and what the host answered.
    int restartFromProcess;
    // The same from inside the next setActive(true).
    int restartFromActivation;
    int restartAnswer;
    // setActive and setProcessing calls, by their argument.
    int activations;
    int deactivations;
    int processingStarts;
    // How often the host asked for the output bus's description.
    int outputBusQueries;

    // While set, the host's calls that switch the plug-in off, disconnect,
    // terminate and free it, and every controller setting, are printed on
    // standard output as they come, as "fixture <what>" lines among the
    // host's own.
    int printLifecycle;
    // How long setActive(false) takes, in milliseconds.
    int deactivationMs;
    // Changes the processor reports at its next process call.
    int outputChangeCount;
    Change outputChanges[8];
    // Controller settings made on the thread of a process call.
    int controllerSetsOnRenderThread;
};

using Vst3ProbeProc = Vst3Probe* (*)();

// What a test has the plug-in tell its host, through its component handler.
// The unit notifications go to the unit handler the plug-in finds behind its
// component handler.
enum class Vst3HandlerCall { BeginEdit, PerformEdit, EndEdit, Restart, UnitSelection, ProgramListChange };
// `idOrFlags` is the parameter id, the restart flags, the unit or the program
// list; `value` an edit's value or the program's index. The answer is the
// handler's result.
using Vst3TellHostProc = std::int32_t (*)(Vst3HandlerCall call, std::uint32_t idOrFlags, double value);
// The host contexts the component's and the controller's initialize were
// given (null before it, and after terminate).
using Vst3HostContextsProc = void (*)(void** component, void** controller);

}  // namespace ostinar::test
