// The render never allocates: every operator new (and, outside sanitizer builds, every malloc
// family call) made while the counter is armed is counted, and the pulls and pushes of a heavily
// patched engine are run armed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "render_rig.h"
#include "support/counting_allocator.h"
#include "tools/engine-smoke/test_patch.h"

namespace ostinar::test {
namespace {

TEST(RenderAllocation, CounterSeesAnAllocationWhenOneIsMade) {
    ArmedCount armed;
    auto* p = new int(3);
    void* m = std::malloc(16);
    keepAllocation(p);
    keepAllocation(m);
    EXPECT_GE(armed.count(), 1);
    std::free(m);
    delete p;
}

TEST(RenderAllocation, PullsAndPushesNeverAllocate) {
    EngineFixture rig;
    smoke::TestPatchSettings settings;
    settings.saturation = 1;
    smoke::buildTestPatch(rig.engine(), rig.message(), settings);
    // Everything the render touches: both buses with the tone, external input through VCA 2,
    // every bus effect, the bus-output and end-trigger sources, aftertouch, pads and mod wheel.
    rig.connect(kOutExtLeft, kInVca2Audio);
    rig.connect(kOutEndTrigger1, kInEnvelope2);
    rig.connect(kOutBusLeft, kInVca1Am);
    rig.connect(85, 9);    // aftertouch into oscillator 2 FM 2
    rig.connect(83, 10);   // mod wheel into oscillator 2 FM 3
    rig.connect(117, 11);  // pad 1 X into oscillator 2 FM 4
    for (int32_t k = 0; k < kBusCount; ++k) rig->filterBankOn[k] = rig->modEffectOn[k] = 1;
    // The delays switched on by their command, with the dry signal passing beside the echoes.
    ModuleMessage& m = rig.message();
    m.delayTime1 = m.delayTime2 = 30.0f;
    m.delayLevel1 = m.delayLevel2 = m.delayCross1 = m.delayCross2 = -6.0f;
    m.wetDb = m.dryDb = 0.0f;
    m.busSwitch = 1;
    rig->dispatchWhileStopped(m, ModuleCode::Delay1);
    rig->dispatchWhileStopped(m, ModuleCode::Delay2);
    referenceTone(rig, true);
    rig.message().voiceCount = 32;
    rig->dispatchWhileStopped(rig.message(), ModuleCode::VoiceCount);
    for (int32_t n = 40; n < 72; ++n) smoke::playNote(rig.engine(), rig.message(), n, 100, true);

    std::vector<float> input = sine(220.0, 0.5, 8192, 44100.0), left(8192), right(8192);
    ArmedCount armed;
    for (const int32_t size : {1, 43, 44, 45, 512, 4097}) {
        rig->pushExternalInput(input.data(), input.data(), size);
        for (int32_t done = 0; done < size;) {
            int32_t n = size - done, more = 0;
            if (size % 2)
                rig->pullReplacing(left.data() + done, right.data() + done, n, more);
            else
                rig->pullAccumulating(left.data() + done, right.data() + done, n, more);
            done += n;
        }
    }
    const long allocations = armed.count();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(peak(left), 0.01);
}

}  // namespace
}  // namespace ostinar::test
