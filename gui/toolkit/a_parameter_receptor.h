// What a widget (or any other listener) implements to be told of changes of
// the parameters it shows. A receptor only stores the value and marks its
// widget for redrawing; it never draws here.
#pragma once

namespace ostinar {

class AParameterReceptor {
public:
    virtual ~AParameterReceptor() = default;
    // `value` is normalised 0..1, or for a cable the output jack number
    // (negative for none).
    virtual void parameterChanged(int id, float value) = 0;
    virtual void parameterChangedInt(int /*id*/, unsigned /*value*/) {}
    // The MIDI-learn state of the receptor's parameter (the colour of the
    // learn outline; negative for none).
    virtual void learnStateChanged(float state) = 0;
};

}  // namespace ostinar
