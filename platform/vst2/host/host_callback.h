// Host side: the object behind the callback a host hands to a plug-in.
//
// It answers the plug-in's questions (version 2400, time info, sample rate,
// block size, host identity, process level, capabilities) from settings the
// host keeps up to date, and records what the plug-in asks the host to do
// (automation, edit gestures, window size, MIDI wanted, MIDI out, display
// updates) so that a host can act on it or a test can check it.
//
// A host may derive and override handle() for requests of its own; the
// static trampoline finds the object through the AEffect's resvd1 field
// (which the interface reserves for the host), or, while an entry function
// is still building the effect, through the object that is loading it on
// this thread.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst2/vst2_types.h"

namespace ostinar {

class Vst2HostCallback {
public:
    Vst2HostCallback();
    virtual ~Vst2HostCallback() = default;

    Vst2HostCallback(const Vst2HostCallback&) = delete;
    Vst2HostCallback& operator=(const Vst2HostCallback&) = delete;

    // The function handed to the plug-in's entry.
    static VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                              float opt);
    // Ties an effect to this object (stored in effect->resvd1).
    void attach(AEffect* effect);
    // Makes this object answer requests made with no effect yet on this thread.
    class CreationScope {
    public:
        explicit CreationScope(Vst2HostCallback& host);
        ~CreationScope();
        CreationScope(const CreationScope&) = delete;
        CreationScope& operator=(const CreationScope&) = delete;

    private:
        Vst2HostCallback* previous;
    };

    virtual VstIntPtr handle(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt);

    // ---- Settings the answers come from ----
    void setSampleRate(double rate);
    void setBlockSize(VstInt32 size) { blockSize = size; }
    void setTempo(double bpm);
    void setTimeSignature(VstInt32 numerator, VstInt32 denominator);
    void setPlaying(bool playing);
    // Moves the transport to a sample position; ppq and bar positions follow
    // from the tempo and the time signature.
    void setSamplePosition(double samplePos);
    void setProcessLevel(VstInt32 level) { processLevel = level; }
    void setVendorString(std::string text) { vendor = std::move(text); }
    void setProductString(std::string text) { product = std::move(text); }
    void setVendorVersion(VstInt32 version) { vendorVersion = version; }
    // Capabilities answered 1 to audioMasterCanDo; every other text is -1.
    void setCanDo(std::vector<std::string> texts) { canDoTexts = std::move(texts); }

    const VstTimeInfo& timeInfo() const { return time; }
    double sampleRate() const { return time.sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // ---- What the plug-in asked for ----
    struct Automation {
        VstInt32 index;
        float value;
    };
    struct SizeRequest {
        VstInt32 width;
        VstInt32 height;
    };
    std::vector<Automation> automations() const;
    std::vector<VstInt32> beginEdits() const;
    std::vector<VstInt32> endEdits() const;
    std::vector<SizeRequest> sizeRequests() const;
    int wantMidiRequests() const { return wantMidiCount; }
    int updateDisplayRequests() const { return updateDisplayCount; }
    int ioChangedRequests() const { return ioChangedCount; }
    void clearRecords();

    // MIDI the plug-in sent out since the last take; a fixed store so the
    // audio thread never allocates. Events beyond its room are counted and
    // dropped.
    static constexpr int kMidiOutCapacity = 1024;
    int midiOutCount() const { return midiOutFill; }
    const VstMidiEvent& midiOut(int i) const { return midiOutEvents[static_cast<std::size_t>(i)]; }
    int midiOutDropped() const { return midiOutLost; }
    void clearMidiOut() {
        midiOutFill = 0;
        midiOutLost = 0;
    }

private:
    void updatePositions();

    VstTimeInfo time{};
    VstInt32 blockSize = 512;
    VstInt32 processLevel = kVstProcessLevelUser;
    std::string vendor = "Corvane";
    std::string product = "ostinar-host";
    VstInt32 vendorVersion = 1000;
    std::vector<std::string> canDoTexts;

    mutable std::mutex recordLock;
    std::vector<Automation> automationLog;
    std::vector<VstInt32> beginEditLog;
    std::vector<VstInt32> endEditLog;
    std::vector<SizeRequest> sizeLog;
    std::atomic<int> wantMidiCount{0};
    std::atomic<int> updateDisplayCount{0};
    std::atomic<int> ioChangedCount{0};

    std::array<VstMidiEvent, kMidiOutCapacity> midiOutEvents{};
    int midiOutFill = 0;
    int midiOutLost = 0;
};

}  // namespace ostinar
