// What the plug-in side calls to reach the widgets: a registry from parameter
// id to the receptors that show it, fanned out on every change, and the
// style lists of the widgets.
//
// Threads: the registry lives on the GUI thread (the thread that made this
// interface): widgets register and unregister there, and receptors are only
// ever called there. A change told on any other thread (host automation, the
// audio thread) only goes into a preallocated mailbox, never touching a
// widget; the owner's tick hands it on with deliverPendingChanges. So a
// change that arrives while the editor builds or destroys its widgets never
// meets a half-made or freed one. An owner that outlives its interfaces (an
// editor makes one per opening) lends them its own mailbox, so changes told
// while no interface exists wait in the same place.
#pragma once

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "gui/toolkit/choice_style.h"
#include "gui/toolkit/parameter_mailbox.h"
#include "gui/toolkit/styles.h"

namespace ostinar {

class AParameterReceptor;
class InstrumentInterface;

class GuiInterface {
public:
    // `mailbox`: where changes told on other threads wait, owned by the
    // caller and outliving this interface; null: a mailbox of its own.
    explicit GuiInterface(ParameterMailbox* mailbox = nullptr);
    virtual ~GuiInterface();
    GuiInterface(const GuiInterface&) = delete;
    GuiInterface& operator=(const GuiInterface&) = delete;

    // Each fills its style list when a getter finds it empty; the base fills nothing.
    virtual void fillSliderStyles() {}
    virtual void fillKnobStyles() {}
    virtual void fillSwitchStyles() {}
    virtual void fillJackStyles() {}
    virtual void fillButtonStyles() {}
    virtual void fillDisplayStyles() {}
    virtual void fillChoiceStyles() {}

    virtual void setInstrument(InstrumentInterface* instrument);
    virtual InstrumentInterface* getInstrument();

    // Any thread. Every receptor registered under `id`, in registration
    // order, is told (through show): at once on the GUI thread, at the next
    // delivery otherwise.
    void parameterChanged(int id, float value);
    // GUI thread only.
    virtual void parameterChangedInt(int id, unsigned value);
    // Any thread, as parameterChanged.
    void learnStateChanged(int id, float state);

    // A pointer into the list, filled first when empty; null for an index
    // outside the list.
    SliderStyle* sliderStyle(int i);
    KnobStyle* knobStyle(int i);
    SwitchStyle* switchStyle(int i);
    JackStyle* jackStyle(int i);
    ButtonStyle* buttonStyle(int i);
    ADisplayStyle* displayStyle(int i);
    ChoiceStyle* choiceStyle(int i);

    // GUI thread. A pair may be registered twice and is then told twice;
    // removing takes away the first registration of the pair, if any.
    void addReceptor(int id, AParameterReceptor* receptor);
    void removeReceptor(int id, AParameterReceptor* receptor);

    // GUI thread: tells the receptors of the changes that other threads left
    // in the mailbox (latest value and learn state per id); true when there
    // was any.
    bool deliverPendingChanges();
    bool isGuiThread() const { return std::this_thread::get_id() == guiThread; }

protected:
    // GUI thread: a value change reaches the widgets, told at once or
    // delivered from the mailbox. The base tells the id's receptors; an
    // interface that shows an id on other receptors too overrides it.
    virtual void show(int id, float value);
    // The fan-out itself, on the GUI thread.
    void tell(ParameterMailbox::Kind kind, int id, float value);

    std::vector<SliderStyle> sliderStyles;
    std::vector<KnobStyle> knobStyles;
    std::vector<SwitchStyle> switchStyles;
    std::vector<JackStyle> jackStyles;
    std::vector<ButtonStyle> buttonStyles;
    std::vector<ADisplayStyle> displayStyles;
    std::vector<ChoiceStyle> choiceStyles;

private:
    template <typename Style>
    Style* styleAt(std::vector<Style>& list, void (GuiInterface::*fill)(), int i);

    std::multimap<int, AParameterReceptor*> receptors;  // equal ids keep registration order
    InstrumentInterface* instrument = nullptr;
    // Posts off the GUI thread, shows on it.
    void notify(ParameterMailbox::Kind kind, int id, float value);
    void deliver(ParameterMailbox::Kind kind, int id, float value);

    std::thread::id guiThread;
    std::unique_ptr<ParameterMailbox> ownMailbox;
    ParameterMailbox& mailbox;
};

}  // namespace ostinar
