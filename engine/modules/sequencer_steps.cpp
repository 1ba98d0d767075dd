// The sequencer's block: start and stop, the clock, the trigger inputs, stepping, the row
// choice of output 4, and the smoothed outputs, ratios and triggers.
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/dsp/one_pole.h"
#include "engine/float_index.h"
#include "engine/modules/sequencer.h"

namespace ostinar {

namespace {
// Output ports in the order of kSequencerOutputSelectors, and the input slots.
constexpr int kSequenceTrigger = 4, kFirstStepTrigger = 5;
constexpr int kStart = 0, kStop = 1, kNext = 2, kFirstRowInput = 3, kFirstSetStepInput = 6;
constexpr int kRandomStep = 8;
constexpr float kFmOctaves = 6.0f;  // 64^(fm x amount)
constexpr float kMsPerSecond = 1000.0f;
constexpr int32_t kMaxPeriodMs = 0x7fffffff;
// The logistic map x <- 4x(1 - x) sticks at 0 and at 1: nudge it off both.
constexpr double kChaosFloor = 1e-11, kChaosCeiling = 0.99999999999;
// Output 4's row when a start finds the row modes 0..9 (10 and 11 leave it).
constexpr int32_t kRowAtStart[10] = {2, 0, 1, 2, 2, 0, 2, 0, 0, 1};
constexpr int32_t kEveryStepModes = 5;  // modes 5..9 act as 0..4 on every step
constexpr int32_t kRandomRowMode = 10;
}  // namespace

void SequencerModule::process() {
    if (out_.idle()) {
        for (auto& v : visible_) v = 0;     // every gate was closed
        for (auto& n : heldBlocks_) n = 0;  // and every buffer may just have been zeroed
        return;
    }
    bool shown[14] = {};
    readTriggerInputs(shown);
    if (startRequest_ || shown[kStart]) {
        startRequest_ = 0;
        start();
    }
    if (stopRequest_ || shown[kStop]) {
        stopRequest_ = 0;
        running_ = startTick_ = 0;
    }
    bool tick = running_ && tickFromClock();
    if (shown[kNext]) tick = true;
    bool fire = false;
    if (tick)
        fire = advance();
    else
        refreshTargets();
    if (triggerInputCount_ > 0) applyRowAndStepInputs(shown);
    writeOutputs(fire);
}

// An input shows a trigger when the any-voice gate of its source (read at voice 0) opens, or
// re-opens within a block.
void SequencerModule::readTriggerInputs(bool (&shown)[14]) {
    for (int i = 0; i < 14; ++i) {
        const SignalPort* p = in_.slots[i][0];
        const GateRecord* g = p ? p->gateRecord() : nullptr;
        if (!g) continue;
        shown[i] = g->anyGate == 1 && (g->anyGate != lastSeen_[i] || g->anyRetrigger == 1);
        lastSeen_[i] = g->anyGate;
    }
}

// The phase keeps less than one period: a period shorter than a block (or 0) ticks every block
// without running up a debt of ticks that would go on after the period grows again.
bool SequencerModule::tickFromClock() {
    if (startTick_) {
        startTick_ = 0;
        phase_ = 0.0;
        return true;
    }
    const double period = fm_.slots[0][0] ? modulatedPeriodMs() : stepPeriodMs_;
    phase_ += blockMs_;
    if (phase_ < period) return false;
    phase_ -= period;
    if (!(phase_ < period)) phase_ = period > 0.0 ? std::fmod(phase_, period) : 0.0;
    return true;
}

// round(1000 / (64^(fm x amount) x rate)) in whole ms, within int32: 0 for a rate too high to
// count, the longest period for one too low; a non-finite FM value counts as 0.
float SequencerModule::modulatedPeriodMs() const {
    const float x = fm_.slots[0][0]->data[0];
    const float fm = std::isfinite(x) ? x * fmAmount_ : 0.0f;
    const float speed = std::exp2(kFmOctaves * fm) * rate_;
    return static_cast<float>(saturatingInt(kMsPerSecond / speed + 0.5f, 0, kMaxPeriodMs));
}

// The first tick comes with this block and enters the first step; until then no step is current.
void SequencerModule::start() {
    running_ = 1;
    startTick_ = 1;
    ended_ = 1;
    step_ = backAndForth_ ? 1 : kSteps - 1;
    tickCount_[step_] = length_[step_] + 1;
    backwards_ = 1;
    if (rowMode_ < kRandomRowMode) row_ = kRowAtStart[rowMode_];
    for (float& t : target_) t = 0.0f;
}

bool SequencerModule::advance() {
    stepChaos();
    bool fire = repeat_[step_] != 0;
    if (++tickCount_[step_] < length_[step_]) return fire;
    tickCount_[step_] = 0;
    fire = tie_[step_] != 1;
    const int32_t s = successor();
    if (s < 0)
        end();
    else
        enter(s == kRandomStep ? static_cast<int32_t>(chaosValue_ * (kSteps - 1) + 0.5) : s);
    return fire;
}

// Back and forth: walk the predecessors until they lead up, the successors until they lead down.
int32_t SequencerModule::successor() {
    if (!backAndForth_) return next_[step_];
    if (backwards_) {
        const int32_t s = previous_[step_];
        if (s <= step_) return s;
        backwards_ = 0;
        return next_[step_];
    }
    const int32_t s = next_[step_];
    if (s >= step_) return s;
    backwards_ = 1;
    return previous_[step_];
}

void SequencerModule::enter(int32_t s) {
    step_ = s;
    ended_ = 0;
    rose_[kFirstStepTrigger + s] = 1;
    chooseRow();
    refreshTargets();
}

// The sequence is over: the outputs glide to 0 and the next start (or tick) begins at step 0.
void SequencerModule::end() {
    running_ = 0;
    ended_ = 1;
    step_ = kSteps - 1;
    tickCount_[step_] = length_[step_] + 1;
    for (float& t : target_) t = 0.0f;
}

void SequencerModule::goToStep(int32_t k) {
    step_ = k;
    ended_ = 0;
    rose_[kFirstStepTrigger + k] = 1;
    refreshTargets();
}

// Output 4's row, on entering a step and on a row trigger. Modes 0..4 act at step 0 only.
void SequencerModule::chooseRow() {
    if (rowMode_ == kRandomRowMode) {
        row_ = static_cast<int32_t>(chaosValue_ * (kRows - 1) + 0.5);
        return;
    }
    if (rowMode_ > kRandomRowMode || (rowMode_ < kEveryStepModes && step_ != 0)) return;
    switch (rowMode_ % kEveryStepModes) {
        case 0:
            row_ = row_ == kRows - 1 ? 0 : row_ + 1;
            break;
        case 1:
            row_ = row_ == 0 ? kRows - 1 : row_ - 1;
            break;
        case 2:
            row_ = row_ == 0 ? 1 : 0;
            break;
        case 3:
            row_ = row_ == 0 ? 2 : 0;
            break;
        default:
            row_ = row_ == 1 ? 2 : 1;
            break;
    }
}

// Targets follow the current step's values, so edits show at once; with no current step they
// stay at 0.
void SequencerModule::refreshTargets() {
    if (ended_) return;
    for (int r = 0; r < kRows; ++r) target_[r] = values_[r][step_];
    target_[3] = values_[row_][step_];
}

void SequencerModule::applyRowAndStepInputs(const bool (&shown)[14]) {
    for (int r = 0; r < kRows; ++r) {
        if (!shown[kFirstRowInput + r]) continue;
        row_ = r;
        chooseRow();
        if (!ended_) target_[3] = values_[row_][step_];
    }
    for (int k = 0; k < kSteps; ++k)
        if (shown[kFirstSetStepInput + k]) goToStep(k);
}

void SequencerModule::stepChaos() {
    double x = 4.0 * chaosValue_ * (1.0 - chaosValue_);
    if (x == 0.0) x = kChaosFloor;
    if (x == 1.0) x = kChaosCeiling;
    chaosValue_ = x;
}

void SequencerModule::writeOutputs(bool fire) {
    for (int k = 0; k < 4; ++k) {
        // A slew of 0 (coefficient 1) lands exactly on the step's value.
        const bool jump = slew_[k] >= 1.0f;
        output_[k] = jump ? target_[k] : glideToward(output_[k], target_[k], slew_[k]);
        const float ratio = semitoneRatio_[saturatingInt((target_[k] + 1.0f) * 12.0f + 0.5f, 0, 24)];
        ratio_[k] = jump ? ratio : glideStep(ratio_[k], ratio, slew_[k]);
        writeHeld(k);
    }
    for (int k = 0; k < kSteps; ++k) writeTrigger(kFirstStepTrigger + k, !ended_ && step_ == k);
    if (fire) {
        sequenceGate_ = 1;
        gateCounter_ = 0;
        rose_[kSequenceTrigger] = 1;
    }
    if (++gateCounter_ > gateBlocks_) {
        gateCounter_ = 0;
        sequenceGate_ = 0;
    }
    writeTrigger(kSequenceTrigger, sequenceGate_ != 0);
}

// A value written over history and block alike leaves a buffer that holds nothing else: moving
// the history and filling the block again would change no sample, so a held value is not written.
void SequencerModule::writeHeld(int k) {
    const int32_t settled = 1 + (out_.history + out_.block - 1) / std::max(out_.block, int32_t{1});
    const auto bits = std::bit_cast<uint32_t>(output_[k]);
    if (bits == heldBits_[k] && heldBlocks_[k] >= settled) return;
    float* out = out_.nextBlock(k, 0);
    if (!out) return;
    if (bits != heldBits_[k]) {
        heldBits_[k] = bits;
        heldBlocks_[k] = 0;
    }
    ++heldBlocks_[k];
    for (int32_t i = 0; i < out_.block; ++i) out[i] = output_[k];
}

// Voice 0's gate record, which every voice reads.
void SequencerModule::writeTrigger(int output, bool on) {
    GateRecord& g = out_.gates[output][0];
    const int32_t again = on && rose_[output] && visible_[output] ? 1 : 0;
    if (!on && g.gate) g.released = 1;
    g.gate = g.anyGate = on ? 1 : 0;
    g.retrigger = g.anyRetrigger = again;
    visible_[output] = g.gate;
    rose_[output] = 0;
}

}  // namespace ostinar
