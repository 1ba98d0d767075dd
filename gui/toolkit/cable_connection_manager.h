// The editor's authority on cables. It keeps every jack widget by family, id
// and module, turns jack gestures into connections (a cable dragged from one
// jack to another, or a choice in a jack's menu) and rebuilds the drawn
// cables from the cable parameters twice a second.
//
// A connection exists only as the value of an input's cable parameter: the
// manager changes it solely through the instrument interface and reads it
// back from there, so the plug-in applies it, the engine follows and every
// other view hears of it. A preset load or host automation thus shows up as
// cables at the next rebuild without a message of its own.
//
// The jacks are not owned; they live as long as the editor's widget tree,
// which is built and destroyed together with the manager. The menus are
// owned; a menu still shown by the frame when the manager goes stays alive
// until the frame lets it go, but its choices reach nobody.
//
// Threads: the GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui/toolkit/a_parameter_receptor.h"
#include "platform/widgetkit/view.h"

namespace ostinar {

class ACable;
class ACableInput;
class ACableOutput;
class APanel;
class CableSetView;
class COptionMenu;
class GuiInterface;
class InstrumentInterface;
class Rope;

class CableConnectionManager : public CControlListener, public AParameterReceptor {
public:
    // Menu tags: the four jack menus and their submenus.
    enum MenuTag : long {
        kSignalOutputMenu = -1000,
        kSignalInputMenu = -999,
        kInputListMenu = -998,
        kOutputListMenu = -997,
        kTriggerInputMenu = -996,
        kSyncInputMenu = -994,
        kModuleGroupMenu = -1,
    };
    enum MenuKind : int { kSignalOutput = 0, kSignalInput, kTriggerInput, kSyncInput, kMenuKinds };
    static constexpr int64_t kRebuildIntervalMs = 500;

    CableConnectionManager(InstrumentInterface* instrument, GuiInterface* gui);
    ~CableConnectionManager() override;
    CableConnectionManager(const CableConnectionManager&) = delete;
    CableConnectionManager& operator=(const CableConnectionManager&) = delete;

    void registerInput(ACableInput* jack, const std::string& moduleName);
    void registerOutput(ACableOutput* jack, const std::string& moduleName);

    // The cable gesture, in root-panel coordinates.
    void beginDragFromInput(ACableInput* jack, int x, int y);
    void beginDragFromOutput(ACableOutput* jack, int x, int y);
    void dragTo(int x, int y);
    void drop(int x, int y);
    bool isDragging() const { return dragging; }

    void openInputMenu(ACableInput* jack);
    void openOutputMenu(ACableOutput* jack);
    // The menus report every choice here.
    void valueChanged(CControl* control) override;

    void disconnectInput(int inputId);
    // Unplugs every signal input fed by the output.
    void disconnectOutput(int outputId);
    // The lowest-numbered signal input fed by the output, -1 when none.
    int findInputConnectedTo(int outputId);

    // Makes the drawn cables match the parameters now.
    void rebuildCables(CableSetView* view);
    // Every idle of the cable panel: rebuilds at most every 500 ms.
    virtual void periodicSync(int64_t nowMs, CableSetView* view);

    void parameterChanged(int, float) override {}
    void learnStateChanged(float) override {}

    // The signal output registered under an id, or null.
    ACableOutput* signalOutput(int outputId) const;
    // The menu of that kind, null until it was first opened.
    COptionMenu* getMenu(MenuKind kind) const { return menus[kind]; }
    // Called whenever the set of active jacks changes: the next opening of
    // each menu lists the jacks active then.
    void invalidateJackMenus() { refillConnect.fill(true); }
    // The inputs of the ordinary signal family, by ascending cable parameter id.
    const std::map<int, ACableInput*>& signalInputs() const { return signal.inputs; }

private:
    struct Family {
        std::map<int, ACableOutput*> outputs;
        std::map<int, ACableInput*> inputs;
        std::map<std::string, std::vector<ACableOutput*>> outputModules;
        std::map<std::string, std::vector<ACableInput*>> inputModules;
    };

    void highlightSignalOutputs(bool state);
    void highlightSignalInputs(bool state);
    void startDrag(APanel* root, int x, int y);
    void setCable(int inputId, float value);
    float valueOf(int inputId);
    const Family* familyOf(int families) const;

    COptionMenu* menuOf(MenuKind kind);
    void showMenu(ACable* jack, MenuKind kind);
    void fillMenu(MenuKind kind, bool bypassEntry);
    COptionMenu* makeConnectMenu(MenuKind kind);
    std::string inputStatusLine(const Family& family);
    void addOutputStatusLines(COptionMenu* menu);
    static void detachListeners(COptionMenu* menu);

    InstrumentInterface* instrument;
    GuiInterface* gui;
    Family signal;
    Family trigger;
    Family sync;

    bool dragging = false;
    ACableInput* dragInput = nullptr;
    ACableOutput* dragOutput = nullptr;
    APanel* dragRoot = nullptr;
    int anchorX = 0;
    int anchorY = 0;
    int currentX = 0;
    int currentY = 0;
    Rope* dragRope = nullptr;
    int64_t lastRebuildMs = 0;

    ACable* menuJack = nullptr;
    std::array<COptionMenu*, kMenuKinds> menus{};
    // The Connect part of each menu, kept between openings (one reference each).
    std::array<COptionMenu*, kMenuKinds> connectMenus{};
    std::array<bool, kMenuKinds> refillConnect{};
    int menuInputId = -1;
    int menuOutputId = -1;
};

}  // namespace ostinar
