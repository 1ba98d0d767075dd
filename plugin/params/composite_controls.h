#pragma once
// The composite controls of the three oscillator drivers: control id
// base + offset (offset 0..14) acts on the same parameter of the driver's
// three oscillators. One table for the plug-in's parameter road and the
// editor's control ids.

#include <array>

#include "plugin/params/parameter_names.h"

namespace ostinar {

// The member of oscillator n (1..9) for a composite offset 0..14.
constexpr ParameterId compositeMember(int offset, int n) {
    switch (offset) {
        case 0:
            return param::CHOIX_KEYB_OSC(n);
        case 1:
            return param::CHOIX_SEQ_OSC(n);
        case 2:
            return param::FREQ_OSC(n);
        case 3:
            return param::RANGE_ACCORD_OSC(n);
        case 4:
            return param::WIDTH_OSC(n);
        case 5:
            return param::IN_PWM1_OSC(n);
        case 6:
            return param::IN_PWM2_OSC(n);
        case 7:
            return param::IN_FM1_OSC(n);
        case 8:
            return param::IN_FM2_OSC(n);
        case 9:
            return param::IN_FM3_OSC(n);
        case 10:
            return param::AMOUNT_FM1_OSC(n);
        case 11:
            return param::AMOUNT_FM2_OSC(n);
        case 12:
            return param::AMOUNT_FM3_OSC(n);
        case 13:
            return param::AMOUNT_PWM1_OSC(n);
        default:
            return param::AMOUNT_PWM2_OSC(n);
    }
}

// The three parameters of a composite control id, first oscillator first;
// all kNoParameter for any other id.
constexpr std::array<ParameterId, 3> compositeMembers(ParameterId control) {
    const int driver = compositeDriver(control);
    if (driver < 0) return {kNoParameter, kNoParameter, kNoParameter};
    const int offset = control - kDriverControlBase[driver];
    return {compositeMember(offset, 3 * driver + 1), compositeMember(offset, 3 * driver + 2),
            compositeMember(offset, 3 * driver + 3)};
}

}  // namespace ostinar
