/*
 * Finds the host object a plug-in's callback belongs to, then answers the request from stored
 * settings or records it for later reading. Control runs from the static callback to the virtual
 * handle(), through the pointer attach() put in the effect or the thread's current CreationScope.
 * The transport setters share one time record and rerun updatePositions() to keep its fields
 * consistent; plug-ins receive that record's address, not a copy. Logged requests sit in vectors
 * under recordLock, simple counts are atomic, and outgoing MIDI goes into a fixed array without a
 * lock.
 */
#include "platform/vst2/host/host_callback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostinar {

namespace {

// One pointer per thread, so hosts loading plug-ins on different threads do not answer for each
// other. It does not own the host.
thread_local Vst2HostCallback* creatingHost = nullptr;

// The interface promises buffers of at least this size for host strings.
void writeHostString(void* ptr, const std::string& text) {
    if (!ptr) {
        return;
    }
    // One byte is held back for the terminator; longer text is cut, not refused.
    const std::size_t n = std::min<std::size_t>(text.size(), kVstMaxVendorStrLen - 1);
    std::memcpy(ptr, text.data(), n);
    static_cast<char*>(ptr)[n] = 0;
}

}  // namespace

// Keeping the previous host lets scopes nest, as when one plug-in's entry loads another. Scopes
// must end in reverse order on the thread that made them.
Vst2HostCallback::CreationScope::CreationScope(Vst2HostCallback& host) : previous(creatingHost) {
    creatingHost = &host;
}

Vst2HostCallback::CreationScope::~CreationScope() { creatingHost = previous; }

Vst2HostCallback::Vst2HostCallback() {
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    updatePositions();
}

VstIntPtr Vst2HostCallback::callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                     void* ptr, float opt) {
    Vst2HostCallback* host = nullptr;
    // An attached effect goes to its own host even while another is being created on this thread.
    // During the entry call resvd1 is still 0, so the creating host answers.
    if (effect && effect->resvd1 != 0) {
        host = reinterpret_cast<Vst2HostCallback*>(effect->resvd1);
    } else {
        host = creatingHost;
    }
    if (!host) {
        // A plug-in asking before any host object exists can still learn the version.
        return opcode == audioMasterVersion ? kVstVersion : 0;
    }
    return host->handle(effect, opcode, index, value, ptr, opt);
}

// Only the bare address is stored, so this object must outlive the effect's last callback.
void Vst2HostCallback::attach(AEffect* effect) { effect->resvd1 = reinterpret_cast<VstIntPtr>(this); }

VstIntPtr Vst2HostCallback::handle(AEffect* /*effect*/, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                   void* ptr, float opt) {
    switch (opcode) {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterIdle:
            return 1;
        case audioMasterAutomate: {
            // The lock lets a plug-in report from one thread while the host copies or clears the
            // logs on another.
            std::lock_guard<std::mutex> guard(recordLock);
            automationLog.push_back({index, opt});
            return 0;
        }
        case audioMasterBeginEdit: {
            std::lock_guard<std::mutex> guard(recordLock);
            beginEditLog.push_back(index);
            return 1;
        }
        case audioMasterEndEdit: {
            std::lock_guard<std::mutex> guard(recordLock);
            endEditLog.push_back(index);
            return 1;
        }
        case audioMasterSizeWindow: {
            std::lock_guard<std::mutex> guard(recordLock);
            sizeLog.push_back({index, static_cast<VstInt32>(value)});
            return 1;
        }
        case audioMasterWantMidi:
            ++wantMidiCount;
            return 1;
        case audioMasterUpdateDisplay:
            ++updateDisplayCount;
            return 1;
        case audioMasterIOChanged:
            ++ioChangedCount;
            return 1;
        case audioMasterGetTime:
            return reinterpret_cast<VstIntPtr>(&time);
        case audioMasterProcessEvents: {
            const auto* events = static_cast<const VstEvents*>(ptr);
            if (!events) {
                return 0;
            }
            for (VstInt32 i = 0; i < events->numEvents; ++i) {
                const VstEvent* event = events->events[i];
                // Only MIDI events have the layout copied below. Other kinds are passed over and
                // do not count as dropped.
                if (!event || event->type != kVstMidiType) {
                    continue;
                }
                // With an empty store, 1030 MIDI events leave 1024 kept and 6 counted as lost.
                // Neither number is locked, so reading or clearing them must not overlap with a
                // plug-in sending.
                if (midiOutFill < kMidiOutCapacity) {
                    std::memcpy(&midiOutEvents[static_cast<std::size_t>(midiOutFill++)], event,
                                sizeof(VstMidiEvent));
                } else {
                    ++midiOutLost;
                }
            }
            return 1;
        }
        case audioMasterGetSampleRate:
            // The reply is an integer, so the rate is rounded: 47999.9 is reported as 48000, where
            // a plain cast would give 47999.
            return static_cast<VstIntPtr>(std::lround(time.sampleRate));
        case audioMasterGetBlockSize:
            return blockSize;
        case audioMasterGetCurrentProcessLevel:
            return processLevel;
        case audioMasterGetAutomationState:
            return kVstAutomationReadWrite;
        case audioMasterGetVendorString:
            writeHostString(ptr, vendor);
            return 1;
        case audioMasterGetProductString:
            writeHostString(ptr, product);
            return 1;
        case audioMasterGetVendorVersion:
            return vendorVersion;
        case audioMasterCanDo: {
            if (!ptr) {
                return 0;
            }
            const std::string text(static_cast<const char*>(ptr));
            // The match is exact, including case, and an unlisted text gets a firm -1 instead of
            // 0.
            return std::find(canDoTexts.begin(), canDoTexts.end(), text) != canDoTexts.end() ? 1 : -1;
        }
        case audioMasterGetLanguage:
            return 1;  // English
        default:
            return 0;
    }
}

void Vst2HostCallback::setSampleRate(double rate) {
    time.sampleRate = rate;
    updatePositions();
}

void Vst2HostCallback::setTempo(double bpm) {
    time.tempo = bpm;
    updatePositions();
}

void Vst2HostCallback::setTimeSignature(VstInt32 numerator, VstInt32 denominator) {
    time.timeSigNumerator = numerator;
    time.timeSigDenominator = denominator;
    updatePositions();
}

// Marks a change only when the state really flips; a repeated call neither raises nor clears the
// mark. For a block to see it, call this after setSamplePosition(), which removes it.
void Vst2HostCallback::setPlaying(bool playing) {
    const bool was = (time.flags & kVstTransportPlaying) != 0;
    updatePositions();
    if (playing) {
        time.flags |= kVstTransportPlaying;
    } else {
        time.flags &= ~kVstTransportPlaying;
    }
    if (was != playing) {
        time.flags |= kVstTransportChanged;
    }
}

void Vst2HostCallback::setSamplePosition(double samplePos) {
    time.samplePos = samplePos;
    // The "changed" mark belongs to the first block after a transport change only.
    time.flags &= ~kVstTransportChanged;
    updatePositions();
}

// Derives the musical position from the sample position. At 44100 Hz, 120 bpm and 4/4, sample
// 220500 is 5 seconds, so ppqPos is 10 and the bar starts at floor(10 / 4) * 4 = 8; in 6/8 a bar
// has 3 quarters and starts at 9. The current tempo is applied from sample 0, so a tempo change
// moves ppqPos even when the sample position stays.
void Vst2HostCallback::updatePositions() {
    const double seconds = time.sampleRate > 0.0 ? time.samplePos / time.sampleRate : 0.0;
    time.nanoSeconds = seconds * 1e9;
    time.ppqPos = seconds * time.tempo / 60.0;
    const double quartersPerBar =
        time.timeSigDenominator > 0 ? 4.0 * time.timeSigNumerator / time.timeSigDenominator : 4.0;
    time.barStartPos = quartersPerBar > 0.0 ? std::floor(time.ppqPos / quartersPerBar) * quartersPerBar : 0.0;
    // The flags are rebuilt from scratch, so the two transport bits must be carried over or each
    // tempo or position update would stop playback.
    const VstInt32 keep = time.flags & (kVstTransportPlaying | kVstTransportChanged);
    time.flags = keep | kVstNanosValid | kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
}

std::vector<Vst2HostCallback::Automation> Vst2HostCallback::automations() const {
    std::lock_guard<std::mutex> guard(recordLock);
    return automationLog;
}

std::vector<VstInt32> Vst2HostCallback::beginEdits() const {
    std::lock_guard<std::mutex> guard(recordLock);
    return beginEditLog;
}

std::vector<VstInt32> Vst2HostCallback::endEdits() const {
    std::lock_guard<std::mutex> guard(recordLock);
    return endEditLog;
}

std::vector<Vst2HostCallback::SizeRequest> Vst2HostCallback::sizeRequests() const {
    std::lock_guard<std::mutex> guard(recordLock);
    return sizeLog;
}

// Leaves the outgoing MIDI store alone; clearMidiOut() empties that.
void Vst2HostCallback::clearRecords() {
    std::lock_guard<std::mutex> guard(recordLock);
    automationLog.clear();
    beginEditLog.clear();
    endEditLog.clear();
    sizeLog.clear();
    wantMidiCount = 0;
    updateDisplayCount = 0;
    ioChangedCount = 0;
}

}  // namespace ostinar
