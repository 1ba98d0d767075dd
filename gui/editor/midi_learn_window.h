#pragma once
// The MIDI learn window: the popup that opens next to a widget while
// learning. Its one panel shows the tie of one parameter (CC or NRPN, the
// controller, the output range) and edits it through the instrument's learn
// calls; its idle follows the ties that learning makes meanwhile. What the
// choices and buttons do to the tie is LearnPanel's; these are its widgets.
//
// Threads: the GUI thread only.

#include <memory>
#include <string>

#include "controlmap/learn_panel.h"
#include "gui/toolkit/a_button.h"
#include "gui/toolkit/a_choice.h"
#include "gui/toolkit/a_window.h"

namespace ostinar {

class ADisplay;
class ASlider;
class ChoiceStyle;
class InstrumentInterface;
struct ADisplayStyle;
struct ButtonStyle;
struct SliderStyle;

// The learn calls of the editor's instrument interface, as the panel's
// arithmetic asks for them.
class InstrumentLearnCalls final : public LearnInstrument {
public:
    explicit InstrumentLearnCalls(InstrumentInterface& instrument) : instrument(instrument) {}
    int assignedController(int param) override;
    int assignedType(int param) override;
    float getMin(int type, int controller, int param) override;
    float getMax(int type, int controller, int param) override;
    void assignController(int type, int controller, int param) override;
    void unassign(int param) override;
    bool isLearning() override;
    void beginLearn(int param) override;

private:
    InstrumentInterface& instrument;
};

class AMidiLearnPanel : public APanel, public AChoiceListener, public AButtonListener {
public:
    static constexpr std::size_t kNameBytes = 63;

    AMidiLearnPanel(InstrumentInterface* instrument, int parameter, int minId, int maxId);
    ~AMidiLearnPanel() override;

    // Follows ties made by learning.
    void idle() override;
    // The window's background, then the labels.
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                        uint8_t alpha) override;

    void choiceChanged(AChoice* choice, int index) override;
    void buttonClicked(AButton* button, long buttons) override;
    void buttonReleased(AButton* button) override;
    // While the instrument learns, the panel and the state let go of the parameter.
    void stopLearning();

    // ---- Read-outs (tests) ----
    const LearnPanel& model() const { return *panel; }
    const std::string& getLongName() const { return longName; }
    AChoice* getCcChoice() const { return ccChoice; }
    AChoice* getMsbChoice() const { return msbChoice; }
    AChoice* getLsbChoice() const { return lsbChoice; }
    AButton* getNrpnToggle() const { return nrpnToggle; }
    AButton* getLearnButton() const { return learnButton; }
    ADisplay* getStatus() const { return status; }
    ASlider* getMinSlider() const { return minSlider; }
    ASlider* getMaxSlider() const { return maxSlider; }

private:
    // The widgets show what the panel's arithmetic says now.
    void showControls();

    InstrumentLearnCalls calls;
    std::unique_ptr<LearnPanel> panel;
    std::string longName;
    std::unique_ptr<ChoiceStyle> ccStyle;
    std::unique_ptr<ChoiceStyle> msbStyle;
    std::unique_ptr<ChoiceStyle> lsbStyle;
    std::unique_ptr<ADisplayStyle> assignedStyle;
    std::unique_ptr<ADisplayStyle> unassignedStyle;
    std::unique_ptr<ButtonStyle> learnButtonStyle;
    std::unique_ptr<ButtonStyle> nrpnStyle;
    std::unique_ptr<SliderStyle> sliderStyle;
    AChoice* ccChoice = nullptr;
    ADisplay* status = nullptr;
    ADisplayStyle* statusStyle = nullptr;
    AButton* learnButton = nullptr;
    ASlider* minSlider = nullptr;
    ASlider* maxSlider = nullptr;
    AButton* nrpnToggle = nullptr;
    AChoice* msbChoice = nullptr;
    AChoice* lsbChoice = nullptr;
};

class AMidiLearnWindow : public AWindow, public AButtonListener {
public:
    AMidiLearnWindow(InstrumentInterface* instrument, int parameter, int minId, int maxId);
    ~AMidiLearnWindow() override;

    // Learning goes on without a window when the user closes it.
    bool isTransient() override { return false; }
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                        uint8_t alpha) override;

    void buttonClicked(AButton* button, long buttons) override;
    void buttonReleased(AButton*) override {}
    // Hidden from the panel that shows it; the panel stops learning.
    void close();

    // Opens next to the component: right of it when it starts at most 500
    // across the editor, else left; below when at most 160 down, else above.
    static std::unique_ptr<AMidiLearnWindow> showNear(InstrumentInterface* instrument, AComponent* component,
                                                      int parameter, int minId, int maxId);
    // Opens at the point of the panel (shown only when a panel is given).
    static std::unique_ptr<AMidiLearnWindow> showAt(InstrumentInterface* instrument, APanel* panel,
                                                    const CPoint& where, int parameter, int minId, int maxId);

    AMidiLearnPanel* getPanel() const { return panel; }
    AButton* getCloseButton() const { return closeButton; }

private:
    CBitmap* background;
    std::unique_ptr<ButtonStyle> closeStyle;
    AMidiLearnPanel* panel = nullptr;
    AButton* closeButton = nullptr;
};

}  // namespace ostinar
