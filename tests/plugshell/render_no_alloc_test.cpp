// Once the sample rate is set, Plugshell's render callback allocates
// nothing on the audio thread: not for the instrument's blocks with MIDI,
// nor for bypass.
#include <gtest/gtest.h>

#include "plugshell/plugshell_parameters.h"
#include "tests/plugshell/plugshell_test_support.h"
#include "tests/support/aax_host/fake_algorithm.h"
#include "tests/support/counting_allocator.h"

namespace ostinar::test {
namespace {

class RenderNoAllocTest : public PlugshellTest {
protected:
    RenderNoAllocTest() { tree_.placeOstinar(OSTINAR_SO); }
};

TEST_F(RenderNoAllocTest, BlocksWithMidiAndBypassedBlocksAllocateNothing) {
    FakeAaxInstance& instance = tree_.newInstance();
    FakeAlgorithm algorithm(instance, *host().component(), 512);
    algorithm.sampleRate = 48000.0f;
    algorithm.render(512);  // the rate reaches the instrument here
    const std::vector<AAX_CMidiPacket> midi = {
        midiPacket(0, 0x90, 60, 100, true), midiPacket(10, 0x90, 64, 100), midiPacket(20, 0xB0, 1, 64),
        midiPacket(30, 0xE0, 0, 80),        midiPacket(40, 0xD0, 50),      midiPacket(300, 0x80, 60, 0),
    };
    const std::vector<AAX_CMidiPacket> none;
    // Renders 40 blocks on this thread with its allocations counted.
    const auto countedBlocks = [&] {
        ArmedCount armed;
        for (int block = 0; block < 40; ++block) {
            // The node copies the packets into room it already has.
            algorithm.midiIn.setPackets(block % 4 == 0 ? midi : none);
            algorithm.transport.sample = block * 512;
            algorithm.render(block % 2 == 0 ? 512 : 64);
        }
        return armed.count();
    };
    EXPECT_EQ(countedBlocks(), 0) << "playing";
    instance.automate(kMasterBypassID, 1.0);
    // The host delivers the packet before the block; keeping its record is
    // the fake host's business and not counted.
    instance.effect().GenerateCoefficients();
    EXPECT_EQ(countedBlocks(), 0) << "bypassed";
}

}  // namespace
}  // namespace ostinar::test
