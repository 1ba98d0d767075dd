// The jack menus of the connection manager: what each one lists and what its
// choices do. The Connect part (jacks grouped by module) is built when a menu
// is first opened and again only when the editor asks for it; the status
// lines are made at every opening.
#include <cmath>
#include <string>

#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_option_menu.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "gui/toolkit/cable_value.h"

namespace ostinar {

namespace {

// Indexed by MenuKind, so the order must follow that enum.
constexpr long kTopMenuTags[] = {
    CableConnectionManager::kSignalOutputMenu, CableConnectionManager::kSignalInputMenu,
    CableConnectionManager::kTriggerInputMenu, CableConnectionManager::kSyncInputMenu};

// Entries shared by every menu.
constexpr int kRemoveEntry = 2;
// These are positions in the order fillMenu adds entries, separators included: Connect 0,
// separator 1, remove 2, bypass 3. Reordering the entries there means changing these numbers too.
constexpr int kBypassEntry = 3;

std::string jackLabel(const ACable& jack) { return jack.getModuleName() + " - " + jack.getName(); }

// One submenu per module (module-name order) listing its active jacks in
// registration order; a module without an active jack is left out.
template <typename Jack>
void addModules(COptionMenu* group, const std::map<std::string, std::vector<Jack*>>& modules, long tag,
                CControlListener* listener) {
    for (const auto& [module, jacks] : modules) {
        // The submenu carries its own tag and listener, so a choice in it reaches valueChanged as
        // a jack list rather than as an entry of the top menu.
        auto* sub = new AOptionMenu(CRect(), tag, listener);
        // Each entry carries its jack's id, since skipped inactive jacks make the entry's position
        // useless for finding the jack.
        for (Jack* jack : jacks)
            if (jack->isActive()) sub->addEntryWithValue(jack->getName().c_str(), jack->getId());
        if (sub->getNbEntries() > 0) group->addEntry(sub, module);
        // Gives up the creating reference: a submenu that was added lives on through the group, an
        // empty one goes here.
        sub->forget();
    }
}

// The chosen entry's index, -1 for none.
int chosenIndex(const CControl& control) {
    const float v = control.getValue();
    // The range is checked before the cast because converting NaN or a value too large for int is
    // undefined. 2.0 gives 2; -1 matches none of the entry constants.
    return std::isfinite(v) && v >= 0.0f && v < 1.0e6f ? static_cast<int>(v) : -1;
}

}  // namespace

COptionMenu* CableConnectionManager::menuOf(MenuKind kind) {
    if (!menus[kind]) {
        menus[kind] = new COptionMenu(CRect(), this, kTopMenuTags[kind]);
        refillConnect[kind] = true;
    }
    return menus[kind];
}

COptionMenu* CableConnectionManager::makeConnectMenu(MenuKind kind) {
    // Sync outputs are kept without modules, so they form one list in ascending id order.
    if (kind == kSyncInput) {
        auto* list = new AOptionMenu(CRect(), kOutputListMenu, this);
        for (auto& [id, jack] : sync.outputs)
            if (jack->isActive()) list->addEntryWithValue(jack->getName().c_str(), id);
        return list;
    }
    // The group needs no listener: its entries only open submenus, which report for themselves.
    auto* group = new COptionMenu(CRect(), nullptr, kModuleGroupMenu);
    if (kind == kSignalOutput) {
        addModules(group, signal.inputModules, kInputListMenu, this);
    } else {
        addModules(group, (kind == kSignalInput ? signal : trigger).outputModules, kOutputListMenu, this);
    }
    return group;
}

std::string CableConnectionManager::inputStatusLine(const Family& family) {
    // Reads the input named by menuInputId, so that must be set before fillMenu runs.
    const int v = cableOutputOf(valueOf(menuInputId));
    if (v < 0) return "[ Not Connected ]";
    auto it = family.outputs.find(v);
    // An output number with no registered jack is shown bare: 12 gives "Connected to [ 12 ]".
    if (it == family.outputs.end()) return "Connected to [ " + std::to_string(v) + " ]";
    return "Connected to [ " + jackLabel(*it->second) + " ]";
}

void CableConnectionManager::addOutputStatusLines(COptionMenu* menu) {
    bool any = false;
    for (auto& [id, jack] : signal.inputs) {
        // One output may feed several inputs, so each match adds a line of its own.
        if (valueOf(id) != cableValueOf(menuOutputId)) continue;
        menu->addEntry("Connected to [ " + jackLabel(*jack) + " ]");
        any = true;
    }
    if (!any) menu->addEntry("[ Not Connected ]");
}

void CableConnectionManager::fillMenu(MenuKind kind, bool bypassEntry) {
    COptionMenu* menu = menuOf(kind);
    if (refillConnect[kind] || !connectMenus[kind]) {
        // The top menu may still list the old Connect part at this point; it holds its own
        // reference until its entries are removed below.
        if (connectMenus[kind]) connectMenus[kind]->forget();
        connectMenus[kind] = makeConnectMenu(kind);
        refillConnect[kind] = false;
    }
    // The top menu is reused between openings, so old entries go first; otherwise status lines
    // would pile up and the fixed entry positions would no longer hold.
    menu->removeAllEntry();
    menu->addEntry(connectMenus[kind], "Connect");
    menu->addSeparator();
    menu->addEntry("Remove connection");
    if (kind == kSignalInput && bypassEntry) menu->addEntry("Bypass default connection");
    menu->addSeparator();
    switch (kind) {
        case kSignalOutput:
            addOutputStatusLines(menu);
            break;
        case kSignalInput:
            menu->addEntry(inputStatusLine(signal));
            break;
        case kTriggerInput:
            menu->addEntry(inputStatusLine(trigger));
            break;
        default:
            menu->addEntry(inputStatusLine(sync));
            break;
    }
}

void CableConnectionManager::showMenu(ACable* jack, MenuKind kind) {
    // Taken without creating it, so fillMenu must have run for this kind first.
    COptionMenu* menu = menus[kind];
    menuJack = jack;
    // Below the jack's top-left corner by its width (jacks are square).
    const int x = jack->absoluteX(false);
    // A jack at 100,40 that is 16 wide opens its menu at 100,56.
    const int y = jack->absoluteY(false) + jack->getWidth();
    menu->setViewSize(CRect(x, y, x, y));
    menu->setMouseableArea(CRect(x, y, x, y));
    if (AFrame* frame = jack->getFrame()) frame->showOptionMenu(menu);
}

void CableConnectionManager::openInputMenu(ACableInput* jack) {
    if (!jack) return;
    menuInputId = jack->getId();
    // Only one of the two ids is set at a time, so a list choice cannot act on the jack of an
    // earlier menu.
    menuOutputId = -1;
    MenuKind kind;
    // This matches exact values, so an input with more than one family bit opens no menu.
    switch (jack->getFamilies()) {
        case kSignalJack:
            kind = kSignalInput;
            break;
        case kTriggerJack:
            kind = kTriggerInput;
            break;
        case kSyncJack:
            kind = kSyncInput;
            break;
        default:
            return;
    }
    fillMenu(kind, jack->hasDefaultConnection());
    showMenu(jack, kind);
}

void CableConnectionManager::openOutputMenu(ACableOutput* jack) {
    if (!jack) return;
    menuOutputId = jack->getId();
    menuInputId = -1;
    if (jack->getFamilies() != kSignalJack) return;
    fillMenu(kSignalOutput, false);
    showMenu(jack, kSignalOutput);
}

void CableConnectionManager::valueChanged(CControl* control) {
    // The menu is closed before the choice is looked at, so a choice that does nothing closes it
    // too. The ids set at opening remain and tell which jack is meant.
    if (menuJack) {
        if (AFrame* frame = menuJack->getFrame()) frame->closeOptionMenu(false);
        menuJack = nullptr;
    }
    if (!control) return;
    const int index = chosenIndex(*control);
    switch (control->getTag()) {
        case kSignalOutputMenu:
            // Top menus are read by entry position, the jack lists below by the id stored in the
            // entry.
            if (index == kRemoveEntry) disconnectOutput(menuOutputId);
            break;
        case kSignalInputMenu:
            if (index == kRemoveEntry) setCable(menuInputId, kCableUnplugged);
            if (index == kBypassEntry) setCable(menuInputId, kCableBypassed);
            break;
        case kTriggerInputMenu:
        case kSyncInputMenu:
            if (index == kRemoveEntry) setCable(menuInputId, kCableUnplugged);
            break;
        case kInputListMenu:
            if (auto* list = dynamic_cast<AOptionMenu*>(control); list && menuOutputId >= 0) {
                const int input = list->getEntryValue(index);
                // Both lists write an input's parameter: here the chosen input receives this
                // output's number, in the output list this input receives the chosen one's.
                if (input >= 0) setCable(input, cableValueOf(menuOutputId));
            }
            break;
        case kOutputListMenu:
            if (auto* list = dynamic_cast<AOptionMenu*>(control); list && menuInputId >= 0) {
                const int output = list->getEntryValue(index);
                if (output >= 0) setCable(menuInputId, cableValueOf(output));
            }
            break;
        default:
            break;
    }
}

}  // namespace ostinar
