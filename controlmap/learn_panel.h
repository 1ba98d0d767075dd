#pragma once
// The learn window's panel without its widgets: which tie it shows for one
// parameter (CC or NRPN, the controller, the output range), what its choices
// and buttons do to the tie, and where the window opens next to a widget.
// Every change goes through the instrument's learn calls.
//
// Editor (GUI) thread only.

#include <juce_core/juce_core.h>

namespace ostinar {

class ControlMapState;

// The instrument's learn calls that the panel uses.
class LearnInstrument {
public:
    virtual ~LearnInstrument() = default;
    virtual int assignedController(int param) = 0;  // -1 when not tied
    virtual int assignedType(int param) = 0;        // 0 when not tied
    virtual float getMin(int type, int controller, int param) = 0;
    virtual float getMax(int type, int controller, int param) = 0;
    virtual void assignController(int type, int controller, int param) = 0;
    virtual void unassign(int param) = 0;
    virtual bool isLearning() = 0;
    virtual void beginLearn(int param) = 0;
};

// The learn calls answered by an instance's control-map state.
class StateLearnInstrument final : public LearnInstrument {
public:
    explicit StateLearnInstrument(ControlMapState& state) : state_(state) {}
    int assignedController(int param) override;
    int assignedType(int param) override;
    float getMin(int type, int controller, int param) override;
    float getMax(int type, int controller, int param) override;
    void assignController(int type, int controller, int param) override;
    void unassign(int param) override;
    bool isLearning() override;
    void beginLearn(int param) override;

private:
    ControlMapState& state_;
};

class LearnPanel {
public:
    static constexpr int kWidth = 272;
    static constexpr int kHeight = 94;
    static constexpr int kCcChoices = 120;
    enum class Choice { Cc, Msb, Lsb };
    enum class Mode { Unassigned = 1, Assigned = 2 };

    // What the controls show after updateControls.
    struct Controls {
        bool ccEnabled = true;
        bool msbEnabled = true;
        bool lsbEnabled = true;
        bool assignedStyle = false;  // white "ASSIGNED", else grey "UNASSIGNED"
        juce::String status;
        int ccIndex = 0;
        int msbIndex = 0;
        int lsbIndex = 0;
        int nrpnToggle = 0;
        int learnButton = 0;
        float minSlider = 0.0f;
        float maxSlider = 1.0f;
    };

    LearnPanel(LearnInstrument& instrument, int parameter);

    // Reads the parameter's tie from the instrument.
    void refresh();
    void updateControls();
    // Refresh and update: the panel follows ties made by learning.
    void idle();

    void choiceChanged(Choice choice, int index);
    void nrpnToggleClicked();
    void learnButtonPressed();
    void learnButtonReleased() { controls_.learnButton = 0; }
    // While the instrument learns, the panel and the state let go of the
    // parameter; learn mode stays on.
    void stopLearning();

    int parameter() const { return parameter_; }
    int type() const { return type_; }
    int controller() const { return controller_; }
    Mode mode() const { return mode_; }
    const Controls& controls() const { return controls_; }

private:
    void assignAndUpdate();

    LearnInstrument& instrument_;
    int parameter_;
    Mode mode_ = Mode::Unassigned;
    // A parameter without a tie is shown as a CC: the CC choice is the one
    // enabled and the sliders show the pending range.
    int type_ = 1;
    int controller_ = -1;
    float min_ = 0.0f;
    float max_ = 1.0f;
    Controls controls_;
};

// Where a learn window of that size opens next to a widget (bounds in its
// parent's coordinates, absolute position on the editor): right of it when it
// starts at most 500 across, else left; below when at most 160 down, else above.
struct LearnWidgetBounds {
    int x, y, width, height;   // in its parent
    int absoluteX, absoluteY;  // on the editor
};
struct LearnWindowPlace {
    int x;
    int y;
    bool operator==(const LearnWindowPlace&) const = default;
};
LearnWindowPlace learnWindowPlaceNear(const LearnWidgetBounds& widget, int windowWidth, int windowHeight);

}  // namespace ostinar
