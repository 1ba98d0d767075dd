#pragma once
// The two faces of a control map: what the MIDI side and the editor's idle
// call (values, learn requests and their drain), and loading and saving.

#include <juce_core/juce_core.h>

namespace ostinar {

class ParameterSmoother;

class ControlMapInterface {
public:
    virtual ~ControlMapInterface() = default;
    virtual void pushAssignmentRequest(int type, int controller, int param, float value) = 0;
    virtual void applyControlValue(ParameterSmoother* smoother, int type, int controller, float value) = 0;
    virtual void processPendingAssignments(ParameterSmoother* smoother) = 0;
};

class SaveableInterface {
public:
    virtual ~SaveableInterface() = default;
    virtual void loadFromFile(const juce::File& file) = 0;
    virtual void saveToFile(const juce::File& file) = 0;
};

}  // namespace ostinar
