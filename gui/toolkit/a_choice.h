// A drop-down choice: shows the text of its current entry and, when clicked,
// opens an option menu of all entries of its ChoiceStyle through the frame.
// The chosen entry goes to a listener and, for a choice bound to a
// parameter, to the plug-in as the entry's value itself (not a fraction).
// Entries whose text begins with "-G" are headings that cannot be chosen; a
// text of a single "-" is a separator.
//
// A choice owns its menu. A menu result that arrives after the choice is
// gone is dropped: the choice takes its menu off the frame and stops
// listening to it before it goes.
//
// Threads: the GUI thread; the receptor is only called there.
#pragma once

#include "gui/toolkit/a_component.h"
#include "gui/toolkit/a_parameter_receptor.h"
#include "platform/widgetkit/view.h"

namespace ostinar {

class AChoice;
class AFrame;
class ChoiceStyle;
class COptionMenu;
class InstrumentInterface;

class AChoiceListener {
public:
    virtual ~AChoiceListener() = default;
    virtual void choiceChanged(AChoice* choice, int index) = 0;
};

class AChoice : public AComponent, public CControlListener, public AParameterReceptor {
public:
    static constexpr int kItemsPerColumn = 24;

    // Reports only to its listener (may be null).
    AChoice(ChoiceStyle* style, AChoiceListener* listener);
    // Bound to a parameter that holds an entry's value.
    AChoice(ChoiceStyle* style, InstrumentInterface* instrument, int parameterId);
    ~AChoice() override;

    void setValue(int value);
    int getIndex() const { return index; }
    std::string selectedText() const;
    void setStyle(ChoiceStyle* style);
    void refill();
    void setParameterId(int id);
    void refresh();
    COptionMenu* getMenu() const { return menu; }

    void drawRect(CDrawContext* context, int x, int y, const CRect& area) override;
    void draw(CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, long buttons) override;

    // The menu reports a choice.
    void valueChanged(CControl* control) override;

    void parameterChanged(int id, float value) override;
    void learnStateChanged(float /*state*/) override {}

private:
    void fill();
    // The entry of a value, limited to the entries (0 for a value no entry has).
    int entryOf(int value) const;
    int entryCount() const;
    int parameterAsInt() const;

    InstrumentInterface* instrument = nullptr;
    int parameterId = -1;
    AChoiceListener* listener = nullptr;
    ChoiceStyle* style;
    int index = 0;
    COptionMenu* menu;
    AFrame* shownBy = nullptr;
};

}  // namespace ostinar
