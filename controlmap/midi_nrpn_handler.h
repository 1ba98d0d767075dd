#pragma once
// NRPN and RPN numbers assembled from the controllers that select them (99
// and 98 the NRPN's MSB and LSB, 101 and 100 the RPN's) and the data entry
// (controller 6) that sends a value to the selected number. Selecting one kind
// deselects the other, and a selection stays after a data entry, so further
// entries address the same number (running status). RPN 0/0 sets the
// pitch-bend range; other RPNs are consumed and ignored.
//
// Runs on the host's MIDI/audio thread: plain arithmetic on four bytes, no
// lock, no allocation.

#include <cstdint>

namespace ostinar {

// Told of finished NRPN values and of pitch-bend ranges.
class MidiNRPNListener {
public:
    virtual ~MidiNRPNListener() = default;
    virtual void nrpnReceived(int /*number*/, int /*value*/) {}
    virtual void pitchBendRangeReceived(int /*semitones*/) {}
};

class MidiNRPNHandler {
public:
    static constexpr int kNrpnMsbController = 99;
    static constexpr int kNrpnLsbController = 98;
    static constexpr int kRpnMsbController = 101;
    static constexpr int kRpnLsbController = 100;
    static constexpr int kDataEntryController = 6;
    static constexpr int kDataEntryLsbController = 38;
    static constexpr int kMaxBendRangeSemitones = 96;

    explicit MidiNRPNHandler(MidiNRPNListener* listener) : listener_(listener) {}
    virtual ~MidiNRPNHandler() = default;

    // True when the controller was consumed: the caller passes it nowhere
    // else. Values outside 0..127 keep their low seven bits, as on the wire.
    bool handleController(int cc, int value);

private:
    static constexpr int8_t kNotSelected = 127;
    void dataEntry(int value);

    MidiNRPNListener* listener_;
    int8_t rpnMsb_ = kNotSelected;
    int8_t rpnLsb_ = kNotSelected;
    int8_t nrpnMsb_ = kNotSelected;
    int8_t nrpnLsb_ = kNotSelected;
};

}  // namespace ostinar
