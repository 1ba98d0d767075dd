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
};

using Vst3ProbeProc = Vst3Probe* (*)();

}  // namespace ostinar::test
