#pragma once
// Eight-step sequencer computed once per block and shared by all voices: three rows of values per
// step, a fourth output playing one row chosen by the row mode, a sequence trigger and eight step
// triggers, and per row a smoothed pitch ratio of +/-1 octave in semitones that the render applies
// to oscillators and filters following that row. Only voice 0's ports are written.
//
// Clock: a tick each time `phase` (ms) passes the step period, 1000 / rate, or with the FM input
//   round(1000 / (64^(fm x amount) x rate)) ms; at most one tick per block, the phase never
//   keeping more than one period, so a period shorter than a block ticks every block and the
//   sequence keeps time as soon as the period grows again. The next input ticks too.
// Steps: a step lasts `length` ticks; leaving it turns its trigger off, picks the successor (-1
//   ends the sequence, 8 a random step from a logistic map x <- 4x(1 - x)) and turns the new
//   step's trigger on; back-and-forth play turns at the ends through the predecessor table.
// Outputs: y <- y + (target - y) c per block, c = 1 - e^(-blockSize / (slew x samplesPerMs));
//   ratio <- ratio + (2^(semitones / 12) - ratio) c with semitones = round(12 x target).
#include <cstdint>

#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Engine-owned; filled before each handleMessage.
struct SequencerSettings {
    int32_t voiceCount = 0;
    int32_t index = 0;  // step (codes 21, 22) or row (code 23)
    float value1 = 0, value2 = 0, value3 = 0;
    int32_t length = 0;  // ticks
    int32_t next = 0;    // -1 end, 0..7 a step, 8 a random step
    int32_t tie = 0;
    int32_t repeat = 0;
    float rate = 0;  // Hz
    float fmAmount = 0;
    int32_t tempoSync = 0;
    float tempo = 0;  // beats per minute
    int32_t tempoRatio = 0;
    float slew1 = 0, slew2 = 0, slew3 = 0, slew4 = 0;  // ms
    float gateTime = 0;                                // ms
    int32_t rowMode = 0;
    int32_t backAndForth = 0;
    int32_t unison = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
};

// Module-local command codes.
inline constexpr int32_t kSequencerCodeStart = 16;
inline constexpr int32_t kSequencerCodeStop = 17;
inline constexpr int32_t kSequencerCodeVoiceCount = 18;  // voices <- settings.voiceCount
inline constexpr int32_t kSequencerCodeSettings = 20;    // rate, slews, gate time, row mode, direction
inline constexpr int32_t kSequencerCodeStep = 21;        // values, length, next, tie, repeat of `index`
inline constexpr int32_t kSequencerCodeGoToStep = 22;    // the current step becomes `index`
inline constexpr int32_t kSequencerCodeRow = 23;         // output 4 plays row `index`

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kSequencerOutputSelectors[13] = {53, 54, 55, 56, 57, 64, 65, 66, 67, 68, 69, 70, 71};
inline constexpr int32_t kSequencerInputSlots[14] = {32, 33, 34, 49, 50, 51, 35, 36, 37, 38, 39, 40, 41, 48};

class SequencerModule : public SelectorJacks<13, 14, kSequencerOutputSelectors, kSequencerInputSlots> {
public:
    SequencerModule() = default;
    SequencerModule(const SequencerModule&) = delete;
    SequencerModule& operator=(const SequencerModule&) = delete;
    ~SequencerModule() { freeBuffers(); }

    static constexpr int32_t kInitCode = kSequencerCodeVoiceCount;
    static constexpr int kSteps = 8;
    static constexpr int kRows = 3;
    static constexpr int32_t kPortRow1 = 53, kPortRow2 = 54, kPortRow3 = 55, kPortChosenRow = 56;
    static constexpr int32_t kPortSequenceTrigger = 57, kPortStep1Trigger = 64;
    static constexpr int32_t kSlotStart = 32, kSlotStop = 33, kSlotNext = 34, kSlotRow1 = 49,
                             kSlotSetStep1 = 35, kSlotSetStep8 = 48;
    static constexpr float kMinRateHz = 1e-6f;
    static constexpr float kMinTempoRateHz = 1e-5f;
    static constexpr int32_t kMinGateBlocks = 3;

    // 0, or 1 after freeing everything when an allocation fails.
    int32_t init(const SequencerSettings& config, int32_t code, int32_t sampleRate);
    // Keeps the slews and the gate time in milliseconds: both are recomputed at the new rate.
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const SequencerSettings& s, int32_t localCode);

    // Row and set-step inputs are counted: without any, a block skips looking at them.
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);
    void bindDirectInput(const SignalPort* source, int32_t voice) { fm_.bind(0, source, voice); }
    void clearDirectInput(int32_t voice) { fm_.clear(0, voice); }
    // Oscillators and filters that follow a row count as users without a cable.
    void addUser();
    void removeUser();

    int32_t getCurrentStep() const { return step_; }
    // The smoothed pitch ratios of rows 1..3 and of the chosen row (output 4).
    float rowRatio1() const { return ratio_[0]; }
    float rowRatio2() const { return ratio_[1]; }
    float rowRatio3() const { return ratio_[2]; }
    float rowRatio4() const { return ratio_[3]; }
    // Row 1..4 by number; 1 for any other number.
    float rowRatio(int32_t row) const { return row >= 1 && row <= 4 ? ratio_[row - 1] : 1.0f; }

    int32_t triggerInputCount() const { return triggerInputCount_; }
    int32_t isRunning() const { return running_; }
    int32_t row() const { return row_; }
    int32_t gateBlocks() const { return gateBlocks_; }
    float slew(int k) const { return slew_[k]; }
    double stepPeriodMs() const { return stepPeriodMs_; }
    const SignalPort* directInput(int32_t voice) const { return fm_.slots[0][voice]; }

private:
    void computeRateTimes();
    void storeStep(const SequencerSettings& s);
    void rebuildPrevious();
    bool tickFromClock();
    void readTriggerInputs(bool (&shown)[14]);
    float modulatedPeriodMs() const;
    void start();
    // One tick: the step's count moves on, and when it is used up the successor takes over.
    // Returns whether the sequence trigger fires.
    bool advance();
    int32_t successor();
    void enter(int32_t s);
    void end();
    void chooseRow();
    void refreshTargets();
    void goToStep(int32_t k);
    void applyRowAndStepInputs(const bool (&shown)[14]);
    void writeOutputs(bool fire);
    void writeHeld(int k);
    void writeTrigger(int output, bool on);
    void stepChaos();

    InputBank<1> fm_;
    float sampleRate_ = 0;
    double blockMs_ = 1;
    float samplesPerMs_ = 0;

    // Panel values kept so a rate change can recompute what depends on it.
    float slewMs_[4] = {};
    float gateTimeMs_ = 0;

    int32_t triggerInputCount_ = 0;
    int32_t running_ = 0;
    int32_t startRequest_ = 0, stopRequest_ = 0;
    int32_t ended_ = 1;  // no step is current: initially and after a successor of -1
    double phase_ = 0;
    double stepPeriodMs_ = 1000;
    float rate_ = 1;
    float fmAmount_ = 0;

    int32_t tickCount_[kSteps] = {};
    int32_t tie_[kSteps] = {};
    int32_t repeat_[kSteps] = {};
    int32_t next_[kSteps] = {};
    int32_t previous_[kSteps] = {};
    int32_t length_[kSteps] = {};
    float values_[kRows][kSteps] = {};
    int32_t step_ = kSteps - 1;

    float output_[4] = {};
    float ratio_[4] = {1, 1, 1, 1};
    float target_[4] = {};
    float slew_[4] = {1, 1, 1, 1};
    int32_t backAndForth_ = 0;
    int32_t backwards_ = 0;
    int32_t gateBlocks_ = 10;
    int32_t gateCounter_ = 0;
    double chaosValue_ = 0.0001;
    int32_t rowMode_ = 0;
    int32_t row_ = 0;

    int32_t startTick_ = 0;
    int32_t sequenceGate_ = 0;
    int32_t lastSeen_[14] = {};
    // Per output port: the gate went on since the last block (a step entered, the sequence
    // trigger fired), and the gate consumers saw in the last block. A gate that goes on while
    // consumers still see it on is flagged as a retrigger.
    int32_t rose_[13] = {};
    int32_t visible_[13] = {};
    float semitoneRatio_[25] = {};
    // Per row output: the bits of the value its buffer was last filled with, and in how many
    // blocks in a row.
    uint32_t heldBits_[4] = {};
    int32_t heldBlocks_[4] = {};
};

}  // namespace ostinar
