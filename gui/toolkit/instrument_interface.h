// What the editor's widgets call to reach the plug-in: parameters, names and
// texts, notes, MIDI learn and the edits reported to the host. The base
// forwards to the plug-in's instance interface; the editor derives its own
// version with the learn operations and its control-id mapping.
//
// Threads: called on the GUI thread only.
#pragma once

#include <string>

#include "platform/widgetkit/geometry.h"

namespace ostinar {

class AComponent;
class APanel;
class CableConnectionManager;
class GuiInterface;
class VstInstInterface;

class InstrumentInterface {
public:
    explicit InstrumentInterface(VstInstInterface* plugin);
    virtual ~InstrumentInterface();
    InstrumentInterface(const InstrumentInterface&) = delete;
    InstrumentInterface& operator=(const InstrumentInterface&) = delete;

    virtual void setGui(GuiInterface* gui);
    virtual GuiInterface* getGui();
    virtual void setConnectionManager(CableConnectionManager* manager);
    virtual CableConnectionManager* getConnectionManager();

    // Through the plug-in's automation, so ids below the host count reach the host.
    virtual void setParameter(int id, float value);
    virtual void reservedHook();
    virtual float getParameter(int id);
    virtual int reservedQuery();
    // `flag` is always false here.
    virtual void getParameterWithFlag(int id, float& value, bool& flag);
    virtual int reservedStateQuery();
    virtual void noteOn(int note, int velocity);
    // Ends the note whatever the second argument.
    virtual void noteOff(int note, int ignored);
    // Owned texts: no caller ever sees another's text in a shared buffer.
    virtual std::string longName(int id);
    virtual std::string displayText(int id);
    virtual void sizeWindow(int width, int height);
    virtual bool isLearnable(int id);
    virtual void addLearnTarget(int id);
    virtual void clearLearnTargets();

    // MIDI learn, implemented by the editor's interface.
    virtual void assignController(int type, int controller, int param) = 0;
    virtual void unassign(int param) = 0;
    virtual int assignedType(int param) = 0;
    virtual int assignedController(int param) = 0;
    virtual void setMin(float x) = 0;
    virtual void setMax(float x) = 0;
    virtual float getMin(int type, int controller, int param) = 0;
    virtual float getMax(int type, int controller, int param) = 0;
    virtual bool isLearning() = 0;
    virtual void beginLearn(int param) = 0;
    virtual void endLearn() = 0;
    virtual void showLearnMenu(APanel* panel, const CPoint& where, int param) = 0;
    virtual void showLearnMenu(AComponent* near, int param) = 0;
    virtual void closeLearnMenu() = 0;

    // The host by its vendor string: 0 none of those known, else 1..7.
    virtual int hostType();
    // 0 circular, 1 relative circular, 2 linear; the base always drags linearly.
    virtual int knobMode();
    virtual bool isAutomatable(int id);
    virtual void beginEdit(int id);
    virtual void endEdit(int id);
    virtual bool hoverPopupsEnabled();
    virtual bool clickPopupsEnabled();

protected:
    VstInstInterface* plugin() const { return vst; }

private:
    GuiInterface* gui = nullptr;
    VstInstInterface* vst;
    CableConnectionManager* connectionManager = nullptr;
};

// Classifies a host vendor string by the first known prefix it begins with.
int hostTypeOfVendor(const char* vendor);

}  // namespace ostinar
