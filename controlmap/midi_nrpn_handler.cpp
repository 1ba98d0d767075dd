/*
 * Controller messages first choose a number, then data entry sends a value to it. handleController
 * keeps the two halves of each kind between calls, and dataEntry reads them to decide which
 * listener call, if any, follows.
 */
#include "controlmap/midi_nrpn_handler.h"

#include <algorithm>

namespace ostinar {

bool MidiNRPNHandler::handleController(int cc, int value) {
    const auto seven = [](int x) { return static_cast<int8_t>(x & 0x7F); };
    switch (cc) {
        case kNrpnMsbController:
        case kNrpnLsbController:
            (cc == kNrpnMsbController ? nrpnMsb_ : nrpnLsb_) = seven(value);
            // Clearing the RPN here matters because dataEntry looks at it first.
            rpnMsb_ = rpnLsb_ = kNotSelected;
            return true;
        case kRpnMsbController:
        case kRpnLsbController:
            (cc == kRpnMsbController ? rpnMsb_ : rpnLsb_) = seven(value);
            nrpnMsb_ = nrpnLsb_ = kNotSelected;
            return true;
        case kDataEntryController:
            dataEntry(value & 0x7F);
            return true;
        case kDataEntryLsbController:
            return true;
        default:
            return false;
    }
}

void MidiNRPNHandler::dataEntry(int value) {
    if (listener_ == nullptr) return;
    const bool rpnSelected = rpnMsb_ != kNotSelected || rpnLsb_ != kNotSelected;
    if (!rpnSelected) {
        // With both halves at 127 nothing is sent. MSB 1 and LSB 8 give 1 * 128 + 8 = 136.
        if (nrpnMsb_ != kNotSelected || nrpnLsb_ != kNotSelected)
            listener_->nrpnReceived(nrpnMsb_ * 128 + nrpnLsb_, value);
        return;
    }
    if (rpnMsb_ == 0 && rpnLsb_ == 0)
        listener_->pitchBendRangeReceived(std::min(value, kMaxBendRangeSemitones));
}

}  // namespace ostinar
