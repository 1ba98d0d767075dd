#pragma once
// Eight-step sequencer: three rows of values per step, a fourth output playing a chosen row, a
// sequence trigger and eight step triggers; clocked by its rate or the tempo, driven by trigger
// inputs. Only voice 0's ports are written. Until its clock is wired in, the outputs stay silent
// and the current step stays 0.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

struct SequencerSettings {
    int32_t voiceCount = 0;
    int32_t index = 0;
    float value1 = 0, value2 = 0, value3 = 0;
    int32_t length = 0;
    int32_t next = 0;
    int32_t tie = 0;
    int32_t repeat = 0;
    float rate = 0;
    float fmAmount = 0;
    int32_t tempoSync = 0;
    float tempo = 0;
    int32_t tempoRatio = 0;
    float slew1 = 0, slew2 = 0, slew3 = 0, slew4 = 0;
    float gateTime = 0;
    int32_t rowMode = 0;
    int32_t backAndForth = 0;
    int32_t unison = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
};

class SequencerModule {
public:
    static constexpr int32_t kInitCode = 18;
    static constexpr int kSteps = 8;

    int32_t init(const SequencerSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const SequencerSettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t selector, int32_t voice);
    void releaseOutput(int32_t selector, int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);
    void bindDirectInput(const SignalPort* source, int32_t voice);
    void clearDirectInput(int32_t voice);
    // Oscillators and filters that follow a row count as users without a cable.
    void addUser();
    void removeUser();

    int32_t getCurrentStep() const { return step_; }
    // Current value of row 1..4 (the render multiplies frequencies by it).
    float rowValue(int32_t row) const;
    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t triggerInputCount() const { return triggerInputCount_; }
    const SignalPort* port(int32_t selector, int32_t voice) const;
    const SignalPort* input(int32_t slot, int32_t voice) const;
    const SignalPort* directInput(int32_t voice) const { return direct_.slots[0][voice]; }

private:
    static constexpr int32_t kOutputSelectors[13] = {53, 54, 55, 56, 57, 64, 65, 66, 67, 68, 69, 70, 71};
    static constexpr int32_t kInputSlots[14] = {32, 33, 34, 49, 50, 51, 35, 36, 37, 38, 39, 40, 41, 48};
    static constexpr int kFirstCountedInput = 3;  // rows and set-steps count as trigger inputs

    OutputBank<13> out_;
    InputBank<14> in_;
    InputBank<1> direct_;
    VoiceStates voices_;
    SequencerSettings settings_;
    float sampleRate_ = 0;
    int32_t step_ = 0;
    int32_t row_ = 0;
    int32_t startRequest_ = 0;
    int32_t stopRequest_ = 0;
    int32_t triggerInputCount_ = 0;
    float rowValues_[4] = {};
};

}  // namespace ostinar
