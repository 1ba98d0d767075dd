/*
 * Shows and edits the controller tie of one parameter, reaching a ControlMapState through
 * StateLearnInstrument. refresh() reads the tie and its range into the fields and updateControls()
 * derives the visible controls from them, so they run in that order. A user's choice goes the
 * other way: it sets type and controller, ties them through the instrument, then updates the
 * controls. A separate helper places the learn window beside its widget.
 */
#include "controlmap/learn_panel.h"

#include <algorithm>

#include "controlmap/control_map.h"
#include "controlmap/control_map_state.h"

namespace ostinar {

namespace {

constexpr int kRightmostToOpenRight = 500;
constexpr int kLowestToOpenBelow = 160;

}  // namespace

// ---- StateLearnInstrument ----

int StateLearnInstrument::assignedController(int param) { return state_.controllerOf(param); }
int StateLearnInstrument::assignedType(int param) { return state_.typeOf(param); }
float StateLearnInstrument::getMin(int type, int controller, int param) {
    return state_.rangeMin(type, controller, param);
}
float StateLearnInstrument::getMax(int type, int controller, int param) {
    return state_.rangeMax(type, controller, param);
}
void StateLearnInstrument::assignController(int type, int controller, int param) {
    state_.assign(type, controller, param);
}
void StateLearnInstrument::unassign(int param) { state_.unassign(param); }
bool StateLearnInstrument::isLearning() { return state_.learnMode(); }
void StateLearnInstrument::beginLearn(int param) {
    // Parameter before flag: with learning switched on first, a controller moved in between could
    // be queued for the previous parameter.
    state_.selectLearnParameter(param);
    state_.setLearnMode(true);
}

// ---- LearnPanel ----

LearnPanel::LearnPanel(LearnInstrument& instrument, int parameter)
    : instrument_(instrument), parameter_(parameter) {
    refresh();
    updateControls();
}

void LearnPanel::refresh() {
    const int assigned = instrument_.assignedController(parameter_);
    if (assigned < 0) {
        mode_ = Mode::Unassigned;
    } else {
        mode_ = Mode::Assigned;
        type_ = instrument_.assignedType(parameter_);
    }
    // Only the top is limited. An untied parameter keeps its negative controller, for which
    // ControlMapState returns the pending range in the two calls below.
    controller_ = std::min(assigned, kLastControllerId);
    min_ = instrument_.getMin(type_, controller_, parameter_);
    max_ = instrument_.getMax(type_, controller_, parameter_);
}

void LearnPanel::idle() {
    refresh();
    updateControls();
}

void LearnPanel::updateControls() {
    // Without a type, the selectors, toggle and sliders keep their earlier values; only the style
    // and status are set.
    if (type_ != kControllerTypeNone) {
        controls_.ccEnabled = type_ == kControllerTypeCc;
        controls_.msbEnabled = controls_.lsbEnabled = type_ == kControllerTypeNrpn;
    }
    controls_.assignedStyle = mode_ == Mode::Assigned;
    controls_.status = controls_.assignedStyle ? "ASSIGNED" : "UNASSIGNED";
    if (type_ == kControllerTypeCc) {
        // The choice holds controllers 0..119; anything else shows its first or last item.
        controls_.ccIndex = std::clamp(controller_, 0, kCcChoices - 1);
        controls_.nrpnToggle = 0;
    } else if (type_ == kControllerTypeNrpn) {
        // Example: an id 300 above kFirstNrpnId gives LSB 300 % 128 = 44 and MSB 300 / 128 = 2.
        const int number = controller_ >= kFirstNrpnId ? controller_ - kFirstNrpnId : 0;
        controls_.lsbIndex = number % 128;
        controls_.msbIndex = number / 128;
        controls_.nrpnToggle = 1;
    } else {
        return;
    }
    controls_.minSlider = min_;
    controls_.maxSlider = max_;
}

void LearnPanel::choiceChanged(Choice choice, int index) {
    switch (choice) {
        case Choice::Cc:
            type_ = kControllerTypeCc;
            controller_ = std::clamp(index, 0, kCcChoices - 1);
            break;
        case Choice::Msb:
            // The present id's low seven bits stand for the LSB.
            controller_ = ((controller_ & 127) | ((index & 127) << 7)) + kFirstNrpnId;
            type_ = kControllerTypeNrpn;
            break;
        case Choice::Lsb:
            // 0x3F80 keeps the seven MSB bits: a number of 300 becomes 256, and an LSB pick of 5
            // makes it 261 before the base is added back.
            controller_ = (((controller_ - kFirstNrpnId) & 0x3F80) | (index & 127)) + kFirstNrpnId;
            type_ = kControllerTypeNrpn;
            break;
    }
    mode_ = Mode::Assigned;
    assignAndUpdate();
}

void LearnPanel::nrpnToggleClicked() {
    // The controller number stays: a CC tie switched to NRPN ties that number as an NRPN id.
    type_ = controls_.nrpnToggle != 0 ? kControllerTypeCc : kControllerTypeNrpn;
    mode_ = Mode::Assigned;
    if (controller_ < 0) controller_ = 0;
    assignAndUpdate();
}

void LearnPanel::learnButtonPressed() {
    // In the state this also clears the last controller, so learn() can accept the next one moved,
    // even the one just untied.
    instrument_.unassign(parameter_);
    mode_ = Mode::Unassigned;
    updateControls();
    controls_.learnButton = 1;
}

void LearnPanel::stopLearning() {
    if (!instrument_.isLearning()) return;
    // -1 stands for no parameter; learn() queues nothing while the learn parameter is negative.
    parameter_ = -1;
    instrument_.beginLearn(-1);
}

void LearnPanel::assignAndUpdate() {
    instrument_.assignController(type_, controller_, parameter_);
    updateControls();
}

// Opens to the right and below up to the two limits, else to the left and above. With x 40, width
// 30 and a window 200 wide, absoluteX 500 gives 40 + 30 = 70, while 501 gives 40 - 200 = -160.
LearnWindowPlace learnWindowPlaceNear(const LearnWidgetBounds& widget, int windowWidth, int windowHeight) {
    return {widget.absoluteX <= kRightmostToOpenRight ? widget.x + widget.width : widget.x - windowWidth,
            widget.absoluteY <= kLowestToOpenBelow ? widget.y + widget.height : widget.y - windowHeight};
}

}  // namespace ostinar
