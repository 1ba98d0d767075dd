// The host's audio thread: MIDI in, the render loop, host tempo and transport.
//
// MIDI events wait in the event queue with their frame offsets, in the order
// the host sent them. The render takes frames from the engine's output FIFO,
// which the engine refills one 44-sample block at a time; before each new
// block it applies the queued events whose offset has been reached and ticks
// the control maps. An event at frame f therefore enters the first engine
// block that starts at or after f, wherever the host's block boundaries fall,
// so the output does not depend on the host's block size. Only a program
// change acts when it arrives (its load holds the render off anyway), and so
// does the oldest waiting event when a host block brings more than the queue
// holds.

#include <cstring>

#include "plugin/ostinar.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/parameter_ids.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"

namespace ostinar {

namespace {

constexpr float kMidiValueScale = 1.0f / 127.0f;
constexpr float kPitchBendScale = 1.0f / 16384.0f;
constexpr double kMinTempoBpm = 1.0;
constexpr double kMaxTempoBpm = 350.0;
// Delay, LFO 1, LFO 2 and sequencer: their tempo sync is computed from the tempo.
constexpr ParameterId kTempoLinkedParameters[] = {384, 385, 386, 388};
constexpr int kNoteOffStatus = 0x80;
constexpr int kNoteOnStatus = 0x90;
constexpr int kPolyPressureStatus = 0xA0;
constexpr int kControllerStatus = 0xB0;
constexpr int kProgramChangeStatus = 0xC0;
constexpr int kChannelPressureStatus = 0xD0;
constexpr int kPitchBendStatus = 0xE0;
constexpr int kFirstSystemStatus = 0xF0;
constexpr int kMidiStart = 0xFA;
constexpr int kMidiStop = 0xFC;
constexpr int kFirstAllNotesOffController = 123;
constexpr int kModWheelController = 1;

// NaN and anything below 1 BPM give 1; above 350 gives 350.
double clampTempo(double bpm) {
    if (!(bpm >= kMinTempoBpm)) return kMinTempoBpm;
    return bpm > kMaxTempoBpm ? kMaxTempoBpm : bpm;
}

}  // namespace

// ---- MIDI in ----

VstInt32 COstinar::processEvents(VstEvents* events) {
    if (!events) return 1;
    releaseHeldEvents();
    // The host sizes the pointer array past its declared two entries: it is read
    // through a pointer to its first element.
    VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        receiveMidiEvent({static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                          static_cast<uint8_t>(midi->midiData[2]), midi->deltaFrames});
    }
    return 1;
}

void COstinar::releaseHeldEvents() {
    if (!heldEvents.isHolding() || programChangeWorker.isBusy()) return;
    heldEvents.release([this](const MidiEvent& e) { receiveMidiEvent(e); });
}

void COstinar::requestProgramChange(int program) {
    programChangeWorker.request(ProgramChangeWorker::Kind::Program, program);
    // Rendering to a file, the host waits for its callbacks rather than for the
    // clock: the load is awaited here, as if it ran in place, so a render comes
    // out the same every time. Live, the events behind it wait instead.
    // Inside a render the worker could not hold the render off: never wait there.
    if (programChangeWorker.isRunning() && !engine.renderGate().isRendering() &&
        getCurrentProcessLevel() == kVstProcessLevelOffline) {
        programChangeWorker.waitUntilIdle();
    } else {
        heldEvents.hold();
    }
}

void COstinar::receiveMidiEvent(const MidiEvent& e) {
    if (heldEvents.isHolding()) {
        heldEvents.push(e);
        return;
    }
    const int inputChannel = midiInputChannel.load();
    const int status = e.status;
    // System messages carry no channel: start and stop pass whatever channel is
    // set; every other one (the timing clock among them) does nothing.
    if (status < kFirstSystemStatus && inputChannel > 0 && (status & 0x0F) != inputChannel - 1) return;
    if (status >= kFirstSystemStatus && status != kMidiStart && status != kMidiStop) return;
    midiActivity.store(1);
    const auto apply = [this](const MidiEvent& waiting) { applyMidiEvent(waiting); };
    if ((status & 0xF0) == kProgramChangeStatus) {
        // Its load holds the render off for whole blocks, so it cannot wait for
        // its frame: it takes effect now, and the events before it go first.
        midiQueue.applyAll(apply);
        applyMidiEvent(e);
        return;
    }
    midiQueue.push(e, apply);
}

void COstinar::applyMidiEvent(const MidiEvent& e) {
    const int status = e.status;
    const int data1 = e.data1 & 0x7F;
    const int data2 = e.data2 & 0x7F;
    switch (status < kFirstSystemStatus ? status & 0xF0 : status) {
        case kNoteOffStatus:
            playQueuedNote(data1, 0);
            break;
        case kNoteOnStatus:
            playQueuedNote(data1, data2);
            break;
        case kControllerStatus:
            if (controlMaps().handleNrpnController(data1, data2)) break;
            if (data1 >= kFirstAllNotesOffController) {
                playQueuedNote(kAllNotes, 0);
                break;
            }
            if (data1 == kModWheelController)
                setParameterFromAudio(kModulationWheel, static_cast<float>(data2) * kMidiValueScale);
            handleController(data1, data2);
            break;
        case kPolyPressureStatus:
            sendCommand(ModuleCode::Aftertouch, [&](ModuleMessage& m) {
                m.note = data1;
                m.aftertouch = static_cast<float>(data2) * kMidiValueScale;
            });
            break;
        case kChannelPressureStatus:
            sendCommand(ModuleCode::Aftertouch, [&](ModuleMessage& m) {
                m.note = -1;
                m.aftertouch = static_cast<float>(data1) * kMidiValueScale;
            });
            break;
        case kPitchBendStatus:
            setParameterFromAudio(kPitchBendWheel, static_cast<float>(data2 * 128 + data1) * kPitchBendScale);
            break;
        case kProgramChangeStatus:
            // Loading reads the preset's file: that happens on the worker thread.
            requestProgramChange(data1);
            break;
        case kMidiStart:
            if (!transportRunning) startTransport();
            break;
        case kMidiStop:
            if (transportRunning) stopTransport();
            break;
        default:
            break;
    }
}

// The worker thread's half of a program change or bank select.
void COstinar::serveProgramChange(ProgramChangeWorker::Kind kind, int value) {
    // The library first: a change another process made is read before the
    // program number is taken in the current sub-bank, found again by name.
    const int reloads = presetStore().reloadCount();
    const PresetStore::LibraryHold library(presetStore());
    StateGuard state(*this);
    // A chunk the host restored after this request stands.
    if (programChangeWorker.currentRequestVoid()) return;
    if (kind != ProgramChangeWorker::Kind::Program) {
        // A bank select only moves the selection: the sound plays on, and the
        // render is not held off, so no block falls silent wherever it lands.
        midiBankSelect(kind == ProgramChangeWorker::Kind::BankSelect ? 0 : 32, value);
        return;
    }
    // Holding the render off silences the audio callbacks while the preset loads.
    RenderHold hold(renderGate());
    const int program = value;
    programChangePending.store(0);
    if (presetStore().reloadCount() != reloads) resolveSelection();
    const int presets = position.presetCount;
    if (presets <= 0) return;
    // A sub-bank another process took away keeps its numbers, which name
    // another sub-bank now.
    if (!selectionNamed(true, false)) {
        reportGone("change the program in the current sub-bank");
        return;
    }
    // Only the very preset asked for counts as already selected: a program past
    // the end selects the last preset and loads it again, even when it plays.
    if (program == position.presetIndex) return;
    const int target = program < presets ? program : presets - 1;
    setParameter(kPresetSelector, static_cast<float>(target) / static_cast<float>(presets));
    loadCurrentPreset();
    if (PluginEditor* editor = pluginEditor()) editor->presetChanged();
}

// ---- Host time ----

void COstinar::startTransport() {
    sendCommand(ModuleCode::ExternalTrigger1, [](ModuleMessage& m) { m.selector = 1; });
    sendCommand(ModuleCode::ExternalTrigger2, [](ModuleMessage& m) { m.selector = 0; });
    transportRunning = 1;
}

void COstinar::stopTransport() {
    sendCommand(ModuleCode::ExternalTrigger1, [](ModuleMessage& m) { m.selector = 0; });
    sendCommand(ModuleCode::ExternalTrigger2, [](ModuleMessage& m) { m.selector = 1; });
    transportRunning = 0;
}

void COstinar::followHostTime() {
    const VstTimeInfo* time = getTimeInfo(kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying);
    if (!time) return;
    if (time->flags & kVstTempoValid) {
        // Compared after clamping: a host beyond the range re-sends nothing.
        const double bpm = clampTempo(time->tempo);
        if (bpm != tempo.load()) {
            tempo.store(bpm);
            for (ParameterId id : kTempoLinkedParameters) setParameterFromAudio(id, getParameter(id));
        }
    }
    if (time->flags & kVstPpqPosValid) {
        if (time->flags & kVstTransportPlaying) {
            const int beat = saturatingToInt(time->ppqPos);
            if (beat != lastBeat) {
                if (!transportRunning) startTransport();
                lastBeat = beat;
            }
        } else if (transportRunning && hostWasPlaying) {
            // Only the host's own stop: a host that merely stands still leaves a
            // transport started by MIDI running.
            stopTransport();
        }
        hostWasPlaying = (time->flags & kVstTransportPlaying) != 0;
    }
}

// ---- Render ----

void COstinar::render(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate) {
    const int32_t frames = sampleFrames > 0 ? sampleFrames : 0;
    float* left = outputs ? outputs[0] : nullptr;
    float* right = outputs ? outputs[1] : nullptr;
    const auto silence = [&](int32_t from) {
        // Accumulating adds nothing: what the host summed before stays.
        if (accumulate || from >= frames) return;
        const auto bytes = static_cast<std::size_t>(frames - from) * sizeof(float);
        if (left) std::memset(left + from, 0, bytes);
        if (right) std::memset(right + from, 0, bytes);
    };

    // A callback that finds the previous one unfinished starts from silence.
    if (inProcess.exchange(1) != 0) allNotesOff();
    struct EndOfCallback {
        std::atomic<int>& flag;
        ~EndOfCallback() { flag.store(0); }
    } endOfCallback{inProcess};

    RenderScope renderScope(renderGate());
    if (reconfiguring.load() || !renderScope.rendering()) {
        // Queued notes wait for the first callback that renders.
        silence(0);
        return;
    }
    if (!ready.load()) {
        midiQueue.clear();
        silence(0);
        return;
    }

    releaseHeldEvents();
    followHostTime();
    engine.pushExternalInput(inputs ? inputs[0] : nullptr, inputs ? inputs[1] : nullptr, frames);

    int32_t done = 0;
    for (;;) {
        midiQueue.applyDue(done, [this](const MidiEvent& e) { applyMidiEvent(e); });
        if (done >= frames) break;
        int32_t count = frames - done;
        const int32_t buffered = engine.outFifo.framesBuffered();
        if (buffered > 0) {
            // Frames of a block rendered earlier: handed out without rendering, so
            // the next block starts exactly where they end.
            if (count > buffered) count = buffered;
        } else {
            // Changes parked while a writer held the order go into the block about to render.
            applier->sendParkedFromAudio();
            tickControlMap();
        }
        int32_t more = 0;
        float* l = left ? left + done : nullptr;
        float* r = right ? right + done : nullptr;
        if (accumulate) {
            engine.pullAccumulating(l, r, count, more);
        } else {
            engine.pullReplacing(l, r, count, more);
        }
        if (count <= 0) {
            silence(done);
            break;
        }
        done += count;
    }
    // Events not applied (offsets beyond the block) are dropped.
    midiQueue.clear();
}

}  // namespace ostinar
