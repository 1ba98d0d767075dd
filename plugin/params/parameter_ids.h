#pragma once
// The parameter id space: stored ids 0..798 (each with a value slot), host-visible
// ids 0..343, the filter-bank reset command 814 and the composite controls of the
// three oscillator drivers.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace ostinar {

using ParameterId = int32_t;

inline constexpr int kStoredParameterCount = 799;
inline constexpr int kHostParameterCount = 344;
inline constexpr int kProgramCount = 1;
inline constexpr int kValueSlotCount = 818;
inline constexpr int kFreeSlotCount = 19;
inline constexpr int kMaxControlId = 1028;
inline constexpr ParameterId kResetFilterBankCommand = 814;
inline constexpr int kCableParameterCount = 190;
inline constexpr int kInternalNameCount = 793;  // selectors included
inline constexpr int kStoredKeyCount = 777;     // keys restored from preset files
inline constexpr int kNameLookupCount = 746;    // keys known to the name-to-id look-up

inline constexpr ParameterId kBankSelector = 696;
inline constexpr ParameterId kSubBankSelector = 697;
inline constexpr ParameterId kPresetSelector = 698;
inline constexpr ParameterId kChorusDry = 286;
inline constexpr ParameterId kChorusWet = 287;

// The stored ids without an internal name: they never travel in preset files.
inline constexpr ParameterId kPitchBendWheel = 243;
inline constexpr ParameterId kModulationWheel = 244;
inline constexpr ParameterId kReferenceToneSwitch = 356;
inline constexpr ParameterId kFilterFourthAmount[3] = {456, 460, 464};  // filters 1..3

// First id of each oscillator driver's group of fifteen composite controls.
inline constexpr ParameterId kDriverControlBase[3] = {930, 972, 1014};
inline constexpr int kDriverControlCount = 15;

// No parameter: every look-up refuses it.
inline constexpr ParameterId kNoParameter = -1;

// Not constexpr: reached while evaluating a constant, it stops the compilation.
inline void familyNumberOutOfRange() {}

// Member n of a family whose numbers run from `first` up, with the members' ids in number order.
template <std::size_t Count>
constexpr ParameterId familyMember(int n, int first, const ParameterId (&ids)[Count]) {
    if (n < first || n - first >= static_cast<int>(Count)) {
        if (std::is_constant_evaluated()) familyNumberOutOfRange();
        return kNoParameter;
    }
    return ids[n - first];
}

constexpr bool isStoredParameter(ParameterId id) noexcept {
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(kStoredParameterCount);
}

constexpr bool isHostParameter(ParameterId id) noexcept {
    return static_cast<uint32_t>(id) < static_cast<uint32_t>(kHostParameterCount);
}

// Driver 0..2 of a composite control id, or -1.
constexpr int compositeDriver(ParameterId id) noexcept {
    for (int d = 0; d < 3; ++d)
        if (id >= kDriverControlBase[d] && id < kDriverControlBase[d] + kDriverControlCount) return d;
    return -1;
}

constexpr bool isCompositeControl(ParameterId id) noexcept { return compositeDriver(id) >= 0; }

// The ids setParameter acts on: every stored id, the composite controls and
// the filter-bank reset command. It passes any other id to the editor alone.
constexpr bool isSettableParameter(ParameterId id) noexcept {
    return isStoredParameter(id) || isCompositeControl(id) || id == kResetFilterBankCommand;
}

// Cables hold the number of the output jack plugged into their input jack.
constexpr bool isCableParameter(ParameterId id) noexcept {
    if (id >= 573 && id <= 695) return true;
    if (id >= 699 && id <= 706) return true;
    if (id >= 710 && id <= 717) return true;
    if (id >= 719 && id <= 721) return true;
    if (id >= 725 && id <= 749) return (id - 725) % 4 == 0;
    if (id >= 753 && id <= 757) return true;
    return id >= 762 && id <= 797;
}

}  // namespace ostinar
