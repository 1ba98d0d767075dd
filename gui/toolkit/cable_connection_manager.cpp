/*
 * Turns cable gestures into writes of input parameters and rebuilds the drawn ropes from those
 * same parameters. Jacks must be registered before they can be found by id, highlighted or given a
 * rope. A drag runs from one of the begin calls through dragTo to drop; its fixed end, loose end
 * and source jack stay in members, from which rebuildCables draws the loose rope. A new or removed
 * connection shows only at the next rebuild, which periodicSync spaces out.
 */
#include "gui/toolkit/cable_connection_manager.h"

#include <cmath>
#include <cstdio>

#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/cable_set_view.h"
#include "gui/toolkit/cable_value.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/rope.h"
#include "platform/widgetkit/option_menu.h"

namespace ostinar {

namespace {

// The panel at the top of the jack's tree: it scrolls while a cable is
// dragged and finds the jack under a drop.
APanel* rootOf(ACable* jack) {
    // A jack without a parent gives null; a drag then has no root, so its drop finds no target.
    APanel* panel = jack ? jack->getParent() : nullptr;
    while (panel && panel->getParent()) panel = panel->getParent();
    return panel;
}

template <typename Jack>
void enter(std::map<int, Jack*>& byId, std::map<std::string, std::vector<Jack*>>* byModule, Jack* jack,
           const std::string& module) {
    // A later jack with the same id takes over the id entry, while the module list keeps both in
    // registration order.
    byId[jack->getId()] = jack;
    if (byModule) (*byModule)[module].push_back(jack);
}

}  // namespace

CableConnectionManager::CableConnectionManager(InstrumentInterface* i, GuiInterface* g)
    : instrument(i), gui(g) {}

CableConnectionManager::~CableConnectionManager() {
    for (int kind = 0; kind < kMenuKinds; ++kind) {
        for (COptionMenu* menu : {menus[kind], connectMenus[kind]}) {
            if (!menu) continue;
            // A frame may still show it: a choice made there now reaches nobody.
            detachListeners(menu);
            menu->forget();
        }
    }
}

void CableConnectionManager::detachListeners(COptionMenu* menu) {
    // Submenus are visited too because the jack lists inside were made with this manager as their
    // own listener; clearing only the top menu would leave them pointing at it.
    menu->setListener(nullptr);
    for (int i = 0; i < menu->getNbEntries(); ++i) {
        if (COptionMenu* sub = menu->getEntry(i)->getSubmenu()) detachListeners(sub);
    }
}

void CableConnectionManager::registerInput(ACableInput* jack, const std::string& moduleName) {
    if (!jack) return;
    jack->setModuleName(moduleName);
    const int f = jack->getFamilies();
    // An input enters one family only, the first match in the order signal, trigger, sync. An
    // output is entered in each family whose bit it has.
    if (f & kSignalJack) {
        enter(signal.inputs, &signal.inputModules, jack, moduleName);
    } else if (f & kTriggerJack) {
        enter(trigger.inputs, &trigger.inputModules, jack, moduleName);
    } else if (f & kSyncJack) {
        // Sync jacks get no module map, as their menu is a flat list. The null needs its type
        // spelled out because the template cannot deduce one from a bare nullptr.
        enter(sync.inputs, static_cast<std::map<std::string, std::vector<ACableInput*>>*>(nullptr), jack,
              moduleName);
    }
}

void CableConnectionManager::registerOutput(ACableOutput* jack, const std::string& moduleName) {
    if (!jack) return;
    jack->setModuleName(moduleName);
    const int f = jack->getFamilies();
    if (f & kSignalJack) enter(signal.outputs, &signal.outputModules, jack, moduleName);
    if (f & kTriggerJack) enter(trigger.outputs, &trigger.outputModules, jack, moduleName);
    if (f & kSyncJack)
        enter(sync.outputs, static_cast<std::map<std::string, std::vector<ACableOutput*>>*>(nullptr), jack,
              moduleName);
}

ACableOutput* CableConnectionManager::signalOutput(int outputId) const {
    auto it = signal.outputs.find(outputId);
    return it == signal.outputs.end() ? nullptr : it->second;
}

float CableConnectionManager::valueOf(int inputId) {
    return instrument ? instrument->getParameter(inputId) : kCableUnplugged;
}

void CableConnectionManager::setCable(int inputId, float value) {
    if (instrument) instrument->setParameter(inputId, value);
}

void CableConnectionManager::highlightSignalOutputs(bool state) {
    for (auto& [id, jack] : signal.outputs) jack->setHighlighted(state);
}

void CableConnectionManager::highlightSignalInputs(bool state) {
    for (auto& [id, jack] : signal.inputs) jack->setHighlighted(state);
}

void CableConnectionManager::startDrag(APanel* root, int x, int y) {
    dragRoot = root;
    currentX = x;
    currentY = y;
    if (dragRoot) dragRoot->setAutoScroll(true);
    dragging = true;
}

void CableConnectionManager::beginDragFromInput(ACableInput* jack, int x, int y) {
    if (!jack) return;
    const int v = cableOutputOf(valueOf(jack->getId()));
    // A value naming no output on the panel (a chunk may hold a trigger
    // output's number) has no cable to pull out: the drag starts afresh here.
    ACableOutput* source = v >= 0 ? signalOutput(v) : nullptr;
    // Pulling at a plugged input unplugs it at once and goes on as a drag from the output that fed
    // it, so a drop on nothing leaves it unplugged. The jacks lit up are the possible targets:
    // inputs here, outputs when the drag starts at a free input.
    if (source) {
        highlightSignalInputs(true);
        setCable(jack->getId(), kCableUnplugged);
        dragInput = nullptr;
        dragOutput = source;
    } else {
        highlightSignalOutputs(true);
        dragInput = jack;
        dragOutput = nullptr;
    }
    // The fixed end is the jack that keeps the cable: the source output after a pull, otherwise
    // the pressed input.
    const CPoint anchor = (source ? static_cast<ACable*>(source) : jack)->centre();
    anchorX = anchor.x;
    anchorY = anchor.y;
    startDrag(rootOf(jack), x, y);
}

void CableConnectionManager::beginDragFromOutput(ACableOutput* jack, int x, int y) {
    if (!jack) return;
    // Nothing is unplugged here, since one output may feed several inputs; the parameter write
    // waits for the drop.
    highlightSignalInputs(true);
    dragOutput = jack;
    dragInput = nullptr;
    const CPoint anchor = jack->centre();
    anchorX = anchor.x;
    anchorY = anchor.y;
    startDrag(rootOf(jack), x, y);
}

void CableConnectionManager::dragTo(int x, int y) {
    if (!dragging) return;
    currentX = x;
    currentY = y;
    // There is no rope until the first rebuild during the drag; that rebuild starts it at the
    // position stored above.
    if (dragRope) dragRope->moveEnd(x, y);
}

void CableConnectionManager::drop(int x, int y) {
    if (!dragging) return;
    if (dragRope) dragRope->setDragging(false);
    if (dragRoot) dragRoot->setAutoScroll(false);
    currentX = x;
    currentY = y;
    AComponent* target = dragRoot ? dragRoot->componentAt(x, y) : nullptr;
    // The direction follows from dragInput: when set, the target must be an output, otherwise an
    // input. A drop on anything else writes nothing.
    if (dragInput) {
        highlightSignalOutputs(false);
        if (auto* output = target && target->getKind() == AComponent::kOutputJack
                               ? dynamic_cast<ACableOutput*>(target)
                               : nullptr)
            setCable(dragInput->getId(), cableValueOf(output->getId()));
    } else {
        highlightSignalInputs(false);
        auto* input = target && target->getKind() == AComponent::kInputJack
                          ? dynamic_cast<ACableInput*>(target)
                          : nullptr;
        if (input && dragOutput) setCable(input->getId(), cableValueOf(dragOutput->getId()));
    }
    dragging = false;
    dragRope = nullptr;
    dragInput = nullptr;
    dragOutput = nullptr;
    dragRoot = nullptr;
}

void CableConnectionManager::disconnectInput(int inputId) { setCable(inputId, kCableUnplugged); }

void CableConnectionManager::disconnectOutput(int outputId) {
    for (auto& [id, jack] : signal.inputs)
        if (valueOf(id) == cableValueOf(outputId)) setCable(id, kCableUnplugged);
}

int CableConnectionManager::findInputConnectedTo(int outputId) {
    for (auto& [id, jack] : signal.inputs)
        if (valueOf(id) == cableValueOf(outputId)) return id;
    return -1;
}

void CableConnectionManager::periodicSync(int64_t nowMs, CableSetView* view) {
    // After a rebuild at 1000, a call at 1500 still returns and one at 1501 rebuilds.
    if (lastRebuildMs + kRebuildIntervalMs >= nowMs) return;
    lastRebuildMs = nowMs;
    rebuildCables(view);
}

void CableConnectionManager::rebuildCables(CableSetView* view) {
    if (!view) return;
    view->beginRebuild();
    for (auto& [id, input] : signal.inputs) {
        const int v = cableOutputOf(valueOf(id));
        if (v < 0) continue;
        ACableOutput* output = signalOutput(v);
        if (!output) {
            std::printf("WARNING : connection %d -> %d output not found\n", id, v);
            continue;
        }
        // A jack hidden with its module (a rack module in no slot) has no
        // place on the panel: its cable still sounds but is not drawn.
        if (!input->isShown() || !output->isShown()) continue;
        const CPoint from = input->centre();
        const CPoint to = output->centre();
        // A full view refuses the cable: it is left out until there is room.
        if (Rope* rope = view->makeCable(from.x, from.y, to.x, to.y, input))
            rope->setColour(output->getColour());
    }
    if (dragging) {
        // The loose rope stands for no parameter, so each rebuild makes it again from the anchor
        // to the pointer. A refused rope leaves dragRope null, which dragTo and drop both check.
        dragRope = view->makeCable(anchorX, anchorY, currentX, currentY, dragInput);
        if (dragRope) {
            dragRope->setColour(dragOutput ? dragOutput->getColour() : kWhiteCable);
            dragRope->setDragging(true);
            view->select(dragRope);
        }
    }
    view->endRebuild();
}

}  // namespace ostinar
