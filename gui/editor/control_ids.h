#pragma once
// The editor's control ids: below 930 a control id is the parameter id
// itself; the oscillator drivers' composite controls act on three
// parameters (plugin/params/composite_controls.h); the toolbar's effect
// buttons act on one parameter of each bus; the learn window's range and
// the cable tension never reach the plug-in as parameters.

#include <array>

#include "plugin/params/composite_controls.h"

namespace ostinar::control {

inline constexpr int kFilterBankButton = 990;
inline constexpr int kDelayButton = 991;
inline constexpr int kChorusButton = 992;
inline constexpr int kLearnMinimum = 1061;
inline constexpr int kLearnMaximum = 1062;
inline constexpr int kCableTension = 2000;
// Notifications from this id on carry a learn state for id - kLearnStateBase.
inline constexpr int kLearnStateBase = 100000;

// An effect button and the two bus parameters it switches; lit (1.0) while
// both effects run, and pressing it "on" clears both.
struct EffectButton {
    int control;
    ParameterId bus1;
    ParameterId bus2;
};
inline constexpr std::array<EffectButton, 3> kEffectButtons{{
    {kFilterBankButton, param::RES_VCA1, param::RES_VCA2},
    {kDelayButton, param::DELAI_VCA1, param::DELAI_VCA2},
    {kChorusButton, param::CHORUS_VCA1, param::CHORUS_VCA2},
}};

// Composite offsets whose three parameters are all learn targets, and those
// that answer for automation through their first parameter.
inline constexpr std::array<int, 7> kLearnAllOffsets{2, 4, 10, 11, 12, 13, 14};
inline constexpr std::array<int, 2> kAutomatableOffsets{2, 4};
// Offsets whose first oscillator's parameter is shown on the composite control.
inline constexpr int kShownOffsetCount = 10;

// The button of a control id, or null.
const EffectButton* effectButtonOfControl(int control);
// The button whose pair holds parameter id, or null.
const EffectButton* effectButtonOfParameter(int id);
// The composite control that shows parameter id (a driver's first
// oscillator, offsets 0..9), or -1.
int compositeShowing(int id);
// The composite offset 0..14 of a control id, or -1.
int compositeOffset(int control);

}  // namespace ostinar::control
