// The host callback object: what a plug-in learns from it and when.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/vst2/host/host_callback.h"

namespace ostinar {
namespace {

// Asks the host callback what a plug-in would ask, through the same static function, and checks
// the answers. The function has to find the host object that belongs to the call: by the effect
// once attach() was called, or through a CreationScope while the plug-in is still being built. The
// tests then change the host's state directly and read it back through the callback, covering time
// information, identity, capabilities and outgoing MIDI.
VstIntPtr ask(AEffect* effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
              void* ptr = nullptr) {
    return Vst2HostCallback::callback(effect, opcode, index, value, ptr, 0.0f);
}

TEST(HostCallback, AnswersDuringCreationThroughTheLoadingHostOnly) {
    Vst2HostCallback host;
    host.setSampleRate(48000.0);
    EXPECT_EQ(ask(nullptr, audioMasterVersion), 2400) << "a plug-in may ask before any host object exists";
    // The version has a fixed answer, but the sample rate belongs to a host object. Without a
    // scope or an attached effect there is none to ask, and the answer is 0 although a host
    // exists.
    EXPECT_EQ(ask(nullptr, audioMasterGetSampleRate), 0);
    {
        // While the scope lives, calls without a known effect go to this host; its end takes that
        // back, as the next request shows.
        Vst2HostCallback::CreationScope scope(host);
        EXPECT_EQ(ask(nullptr, audioMasterGetSampleRate), 48000);
    }
    EXPECT_EQ(ask(nullptr, audioMasterGetSampleRate), 0);

    AEffect effect{};
    host.attach(&effect);
    EXPECT_EQ(ask(&effect, audioMasterGetSampleRate), 48000);
    EXPECT_EQ(effect.user, nullptr) << "the user field stays free for others";
}

TEST(HostCallback, TimeInfoFollowsPositionTempoAndMeter) {
    Vst2HostCallback host;
    AEffect effect{};
    host.attach(&effect);
    host.setSampleRate(44100.0);
    host.setTempo(120.0);
    host.setTimeSignature(3, 4);
    host.setPlaying(true);
    auto* time = reinterpret_cast<const VstTimeInfo*>(ask(&effect, audioMasterGetTime, 0, kVstPpqPosValid));
    // The answer is the address of the host's own record, so the checks below see later changes
    // through the same pointer without asking again.
    ASSERT_EQ(time, &host.timeInfo());
    EXPECT_TRUE(time->flags & kVstTransportChanged) << "first block after the start";
    EXPECT_TRUE(time->flags & kVstTransportPlaying);

    // 2.5 s at 120 BPM: 5 quarters; bars of three quarters start at 3.
    host.setSamplePosition(2.5 * 44100.0);
    EXPECT_DOUBLE_EQ(time->ppqPos, 5.0);
    EXPECT_DOUBLE_EQ(time->barStartPos, 3.0);
    EXPECT_DOUBLE_EQ(time->samplePos, 110250.0);
    EXPECT_EQ(time->timeSigNumerator, 3);
    const VstInt32 valid = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
    EXPECT_EQ(time->flags & valid, valid);
    // Moving the position ends the block in which the start was reported, so the change flag drops
    // while the playing flag stays.
    EXPECT_FALSE(time->flags & kVstTransportChanged);
    EXPECT_TRUE(time->flags & kVstTransportPlaying);

    host.setPlaying(false);
    EXPECT_FALSE(time->flags & kVstTransportPlaying);
    // A stop is a transport change as well, so the flag comes back.
    EXPECT_TRUE(time->flags & kVstTransportChanged);
}

TEST(HostCallback, IdentityAndCapabilities) {
    Vst2HostCallback host;
    AEffect effect{};
    host.attach(&effect);
    host.setVendorString(
        "A very long vendor string that runs well past the sixty-four bytes the interface allows");
    host.setCanDo({"sendVstEvents"});
    char text[256];
    // Filled with x's so that the length below proves that the host wrote the closing zero itself.
    // The name is cut to one less than the limit to make room for it.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(ask(&effect, audioMasterGetVendorString, 0, 0, text), 1);
    EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(kVstMaxVendorStrLen - 1));
    EXPECT_EQ(ask(&effect, audioMasterCanDo, 0, 0, const_cast<char*>("sendVstEvents")), 1);
    // An ability missing from the list set above is answered with -1, a plain no, and not with 0.
    EXPECT_EQ(ask(&effect, audioMasterCanDo, 0, 0, const_cast<char*>("openFileSelector")), -1);
    EXPECT_EQ(ask(&effect, audioMasterGetCurrentProcessLevel), kVstProcessLevelUser);
    host.setProcessLevel(kVstProcessLevelRealtime);
    EXPECT_EQ(ask(&effect, audioMasterGetCurrentProcessLevel), kVstProcessLevelRealtime);
    EXPECT_EQ(ask(&effect, audioMasterOpenWindow), 0) << "unhandled requests answer 0";
}

TEST(HostCallback, MidiOutBeyondItsRoomIsCountedAndDropped) {
    Vst2HostCallback host;
    AEffect effect{};
    host.attach(&effect);
    VstMidiEvent event{};
    event.type = kVstMidiType;
    // The list points at one event that the loop changes before each request, so the host has to
    // copy it to keep the earlier values.
    VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&event), nullptr}};
    for (int i = 0; i < Vst2HostCallback::kMidiOutCapacity + 3; ++i) {
        event.deltaFrames = i;
        ask(&effect, audioMasterProcessEvents, 0, 0, &list);
    }
    EXPECT_EQ(host.midiOutCount(), Vst2HostCallback::kMidiOutCapacity);
    EXPECT_EQ(host.midiOutDropped(), 3);
    // The event itself now holds the last number of the loop, so a 5 here shows both that copies
    // are stored and that the oldest events are kept when room runs out.
    EXPECT_EQ(host.midiOut(5).deltaFrames, 5);
    host.clearMidiOut();
    EXPECT_EQ(host.midiOutCount(), 0);
}

}  // namespace
}  // namespace ostinar
