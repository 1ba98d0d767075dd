// The sample-and-hold inside the render, at 44.1 and 96 kHz: it samples a ramp pushed through the
// external input (each sample's value is its frame number, so a held value tells when it was
// taken) and feeds VCA 1, whose envelope keeps the played voices sounding.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kOutVelocity = 84, kOutSampleHold1 = 150;
constexpr int32_t kOutKeyboardGate = 77;
constexpr int32_t kInSample1 = 177, kInSample1Trigger = 178;

struct SampleHoldRig {
    EngineFixture rig;
    int64_t frame = 0;

    SampleHoldRig(float rate, float holdRateHz, int32_t triggerMode) : rig(rate) {
        rig.connect(kOutExtLeft, kInSample1);
        rig.connect(kOutSampleHold1, kInVca1Audio);
        openVca1Envelope(rig);
        setVca1Level(rig, 0.0f);
        ModuleMessage& m = rig.message();
        m.rate = holdRateHz;
        m.glideTime = 0.0f;  // the output steps to each held value at once
        m.option = triggerMode;
        m.modAmount1 = 1.0f;
        rig->dispatchWhileStopped(m, ModuleCode::SampleHold1);
    }
    // One block of the ramp pushed and one block rendered.
    void block() {
        std::vector<float> x(kBlockSize);
        for (int32_t i = 0; i < kBlockSize; ++i)
            x[static_cast<std::size_t>(i)] = static_cast<float>(frame + i);
        frame += kBlockSize;
        hostCall(rig, x, x);
    }
    const SignalPort& port(int32_t v) { return *rig->sampleHolds[0].port(SampleHoldModule::kPortHeld, v); }
    // The samples a consumer reads for voice v: a shared port is read at slot 0.
    const float* heard(int32_t v) { return port(v).shared ? port(0).data : port(v).data; }
};

TEST(SampleHold, ClockTakesASampleEverySampleRateOverRateSamples) {
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const float holdHz : {100.0f, 7.0f, 330.0f}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, clock " << holdHz << " Hz");
            SampleHoldRig s(rate, holdHz, 0);
            note(s.rig, 60, true);
            std::vector<float> out;
            for (int32_t b = 0; b < static_cast<int32_t>(rate) / kBlockSize; ++b) {
                s.block();
                out.insert(out.end(), s.heard(0), s.heard(0) + kBlockSize);
            }
            // Where the output steps, and by how much: the input is the frame counter, so each
            // step is as long as the time since the previous sampling instant.
            const double period = rate / holdHz;
            std::vector<std::size_t> steps;
            for (std::size_t i = 1; i < out.size(); ++i)
                if (out[i] != out[i - 1]) steps.push_back(i);
            ASSERT_GE(steps.size(), 6u);
            for (std::size_t k = 2; k < steps.size(); ++k) {
                const double gap = static_cast<double>(steps[k] - steps[k - 1]);
                EXPECT_LE(std::fabs(gap - period), 1.0) << k;
                EXPECT_EQ(static_cast<double>(out[steps[k]] - out[steps[k - 1]]), gap) << k;
            }
            const double mean =
                static_cast<double>(steps.back() - steps[1]) / static_cast<double>(steps.size() - 2);
            EXPECT_NEAR(mean, period, 1.0 / static_cast<double>(steps.size()));
            EXPECT_EQ(s.port(0).controlRate, holdHz <= 250.0f ? 1 : 0);
        }
    }
}

TEST(SampleHold, TriggerSamplesWhenTheGateOpensAndAgainOnARetrigger) {
    for (const float rate : {44100.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        SampleHoldRig s(rate, 100.0f, 1);
        s.rig.connect(kOutKeyboardGate, kInSample1Trigger);
        s.rig.message().playMode = 0;  // mono: every note plays on slot 0
        s.rig->dispatchWhileStopped(s.rig.message(), ModuleCode::PlayMode);
        s.rig->legatoKeepsGate = 0;  // a legato note re-opens the open gate: a retrigger
        // Key events before these blocks; the value held after each block, with the input's
        // first sample of every block for comparison.
        struct Event {
            int32_t block;
            int32_t note;
            bool on;
        };
        const Event events[] = {
            {10, 60, true}, {30, 64, true}, {45, 64, false}, {45, 60, false}, {60, 67, true}};
        std::vector<float> held, firstInput;
        std::size_t next = 0;
        for (int32_t b = 0; b < 80; ++b) {
            while (next < std::size(events) && events[next].block == b) {
                note(s.rig, events[next].note, events[next].on);
                ++next;
            }
            s.block();
            held.push_back(s.heard(0)[kBlockSize - 1]);
            firstInput.push_back(s.rig->sources[kSourceExternalLeft].ports[0].data[0]);
        }
        // Sampled at the opening (block 10), at the legato retrigger (30) and at the next
        // opening (60); in between the value stays.
        for (int32_t b = 0; b < 80; ++b) {
            const int32_t source = b < 10 ? -1 : b < 30 ? 10 : b < 60 ? 30 : 60;
            EXPECT_EQ(held[static_cast<std::size_t>(b)],
                      source < 0 ? 0.0f : firstInput[static_cast<std::size_t>(source)])
                << "block " << b;
        }
    }
}

TEST(SampleHold, SharedSourceServesEveryVoiceWhileAnyOneSounds) {
    for (const float rate : {44100.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        SampleHoldRig s(rate, 100.0f, 0);
        for (const int32_t n : {60, 62, 64, 65}) note(s.rig, n, true);
        for (int32_t b = 0; b < 5; ++b) s.block();
        for (const int32_t n : {60, 62, 64}) note(s.rig, n, false);
        for (int32_t b = 0; b < static_cast<int32_t>(rate) / 10 / kBlockSize; ++b) s.block();
        int32_t sounding = -1, count = 0;
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            if (s.rig->voiceState[v] == kVoiceSounding) sounding = v, ++count;
        ASSERT_EQ(count, 1);
        ASSERT_NE(sounding, 0);

        // The ramp held for the sounding voice, through VCA 1 as well.
        EXPECT_EQ(s.port(sounding).shared, 1);
        EXPECT_GT(s.heard(sounding)[0], 0.0f);
        double vcaPeak = 0.0;
        for (int32_t b = 0; b < 40; ++b) {
            s.block();
            for (int32_t i = 0; i < kBlockSize; ++i)
                vcaPeak = std::max(vcaPeak, std::fabs(double(s.rig->vcas[0].outputSamples(sounding)[i])));
        }
        EXPECT_GT(vcaPeak, 1.0);

        // A per-voice source in its place: the mark goes, and each voice holds its own velocity.
        s.rig.unplug(kInSample1);
        s.rig.connect(kOutVelocity, kInSample1);
        note(s.rig, 72, true);
        for (int32_t b = 0; b < 40; ++b) s.block();
        int32_t holdingVelocity = 0;
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            if (s.rig->voiceState[v] != kVoiceSounding) continue;
            const float velocity = s.rig->sources[kSourceVelocity].ports[v].data[0];
            EXPECT_EQ(s.port(v).shared, 0);
            EXPECT_EQ(s.heard(v)[kBlockSize - 1], velocity) << v;
            if (velocity > 0.0f) ++holdingVelocity;
        }
        EXPECT_EQ(holdingVelocity, 1);
    }
}

}  // namespace
}  // namespace ostinar::test
