#include "engine/modules/vca.h"

#include <bit>

#include "engine/engine_alloc.h"

namespace ostinar {

namespace {
static_assert(sizeof(VcaSettings) == sizeof(VcaSettingsCells), "the VCA block and its kernel cells match");

VcaSettingsCells cellsOf(const VcaSettings& s) { return std::bit_cast<VcaSettingsCells>(s); }

// The engine's allocator, so a preparation can be made to fail at the VCA's allocations too.
DspAllocator engineAllocator() { return DspAllocator{&allocateFloats, &freeFloats}; }

// What the kernel reads of one bound port: its block, or nothing while unplugged.
const float* blockOf(const SignalPort* p) { return p ? p->data : nullptr; }
}  // namespace

int32_t VcaModule::init(const VcaSettings& config, int32_t /*code*/, int32_t sampleRate) {
    in_.clearAll();
    active_ = flushPending_ = inputCount_ = outputCount_ = 0;
    const int32_t failed = core_.init(cellsOf(config), sampleRate, engineAllocator());
    pointPortsAtBuffers();
    return failed;
}

void VcaModule::pointPortsAtBuffers() {
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        SignalPort& p = ports_[v];
        p.kind = kPortSignal;
        p.controlRate = 0;
        p.shared = 0;
        p.aux = nullptr;
        p.historyLength = core_.history();
        p.blockLength = core_.blockSize();
        const float* block = core_.outputBuffer(v) ? core_.outputBlock(v) : nullptr;
        p.data = block ? block : silentSamples();
    }
}

void VcaModule::setSampleRate(float sr) { core_.setSampleRate(sr); }

void VcaModule::freeBuffers() {
    core_.freeBuffers();
    pointPortsAtBuffers();
}

void VcaModule::process() {
    if (!active_) {
        if (flushPending_) {
            flushPending_ = 0;
            core_.silenceOutputs();
        }
        return;
    }
    const int32_t voices = core_.voiceCount();
    for (int32_t v = 0; v < voices; ++v) {
        if (!core_.runsVoice(v)) continue;  // the core reads no input of a resting voice
        VcaVoiceInput& in = blockInputs_[static_cast<std::size_t>(v)];
        in.audio = blockOf(in_.source(0, v));
        in.envelope = blockOf(in_.source(1, v));
        const SignalPort* am = in_.source(2, v);
        in.am = blockOf(am);
        in.amControlRate = am && am->controlRate != 0;
    }
    core_.process(blockInputs_);
}

int32_t VcaModule::handleMessage(const VcaSettings& s, int32_t localCode) {
    return core_.handleMessage(cellsOf(s), localCode);
}

void VcaModule::wake() {
    if (inputCount_ > 0 && outputCount_ > 0) {
        active_ = 1;
        flushPending_ = 1;
    }
}

SignalPort* VcaModule::getBusOutput(int32_t /*selector*/, int32_t voice) {
    ++outputCount_;
    wake();
    return &ports_[voice];
}

void VcaModule::bindInput(int32_t selector, const SignalPort* source, int32_t voice) {
    if (selector == kAudioSlot) in_.bind(0, source, voice);
    ++inputCount_;
    wake();
}

void VcaModule::clearInput(int32_t selector, int32_t voice) {
    if (selector == kAudioSlot) in_.clear(0, voice);
    --inputCount_;
    if (inputCount_ <= 0) {
        inputCount_ = 0;
        // The outputs still hold the last block; the next process call silences them.
        if (active_) flushPending_ = 1;
        active_ = 0;
    }
}

void VcaModule::bindCvInput(int32_t selector, const SignalPort* source, int32_t voice) {
    if (selector == kEnvelopeSlot)
        in_.bind(1, source, voice);
    else if (selector == kAmSlot)
        in_.bind(2, source, voice);
}

void VcaModule::clearCvInput(int32_t selector, int32_t voice) {
    if (selector == kEnvelopeSlot)
        in_.clear(1, voice);
    else if (selector == kAmSlot)
        in_.clear(2, voice);
}

}  // namespace ostinar
