// NRPN and RPN assembly from controller streams.
#include "controlmap/midi_nrpn_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ostinar {
namespace {

// Writes each callback as a word and its numbers into one list, so a single comparison checks
// kind, values and order.
struct Recorder : MidiNRPNListener {
    void nrpnReceived(int number, int value) override { heard.push_back("nrpn " + pair(number, value)); }
    void pitchBendRangeReceived(int semitones) override {
        heard.push_back("bend " + std::to_string(semitones));
    }
    static std::string pair(int a, int b) { return std::to_string(a) + " " + std::to_string(b); }
    std::vector<std::string> heard;
};

struct Stream {
    const char* name;
    std::vector<std::pair<int, int>> controllers;
    std::vector<std::string> heard;
};

TEST(MidiNRPNHandler, AssemblesNumbersFromControllerStreams) {
    // Controller 99 gives the upper seven bits and 98 the lower, so 1 and 2 make 1 * 128 + 2 =
    // 130. An upper half that was not sent counts as 127: 98 with 5 alone gives 127 * 128 + 5 =
    // 16261. A bend range of 120 is reported as 96.
    const Stream streams[] = {
        {"NRPN with running status", {{99, 1}, {98, 2}, {6, 64}, {6, 10}}, {"nrpn 130 64", "nrpn 130 10"}},
        {"LSB alone selects", {{98, 5}, {6, 1}}, {"nrpn 16261 1"}},
        {"RPN 0/0 is the bend range", {{101, 0}, {100, 0}, {6, 12}, {6, 120}}, {"bend 12", "bend 96"}},
        {"RPN drops the NRPN", {{99, 5}, {101, 0}, {6, 3}}, {}},
        {"NRPN drops the RPN", {{101, 0}, {100, 0}, {98, 4}, {6, 3}}, {"nrpn 16260 3"}},
        {"other RPNs do nothing", {{101, 0}, {100, 1}, {6, 3}, {101, 127}, {100, 127}, {6, 3}}, {}},
        {"data entry without a number", {{6, 3}, {38, 1}}, {}},
        {"values keep seven bits", {{99, 128 + 1}, {98, -126}, {6, 255}}, {"nrpn 130 127"}},
    };
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        Recorder recorder;
        MidiNRPNHandler handler(&recorder);
        // A controller counts as handled even when it leads to no callback, as data entry without
        // a number does.
        for (const auto& [cc, value] : s.controllers) EXPECT_TRUE(handler.handleController(cc, value)) << cc;
        EXPECT_EQ(recorder.heard, s.heard);
    }
}

// Values are cut to seven bits but controller numbers are not: 99 + 128 has to be refused, not
// taken for 99.
TEST(MidiNRPNHandler, ConsumesOnlyItsOwnControllers) {
    Recorder recorder;
    MidiNRPNHandler handler(&recorder);
    for (int cc : {99, 98, 101, 100, 6, 38}) EXPECT_TRUE(handler.handleController(cc, 0)) << cc;
    // Increment and decrement are not part of the assembly: they reach the maps.
    for (int cc : {96, 97, 0, 7, 127, 128, 99 + 128, -1}) EXPECT_FALSE(handler.handleController(cc, 0)) << cc;
}

// The first 6 follows NRPN 0 and the second RPN 0/0, so both kinds of report come up with no
// listener to take them.
TEST(MidiNRPNHandler, WithoutAListenerNothingIsCalled) {
    MidiNRPNHandler handler(nullptr);
    for (int cc : {99, 98, 6, 101, 100, 6}) EXPECT_TRUE(handler.handleController(cc, 0));
}

}  // namespace
}  // namespace ostinar
