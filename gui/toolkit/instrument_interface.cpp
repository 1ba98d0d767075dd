/*
 * Forwards the widgets' calls to the plug-in's instance interface and copes with having none:
 * without a plug-in, forwarded setters do nothing and forwarded queries give zero, false or an
 * empty text. The GUI and connection manager pointers are merely kept and handed back. Host
 * detection takes its own path: hostType fetches the vendor string and hostTypeOfVendor looks it
 * up in the prefix table.
 */
#include "gui/toolkit/instrument_interface.h"

#include <array>
#include <cstring>
#include <string_view>

#include "plugin/vst_inst_interface.h"

namespace ostinar {

namespace {

// Vendor string prefixes in the order they are tried, with the host type each gives.
struct HostPrefix {
    int type;
    std::string_view prefix;
};
// No prefix here begins another, so the order does not change the result; an entry that extended
// another would have to stand before it.
constexpr std::array<HostPrefix, 7> kHostPrefixes{{
    {1, "CorvaneAudioUnit"},
    {2, "ProTools"},
    {3, "Image-Line"},
    {4, "FXpansion Audio"},
    {5, "DigitalPerformer"},
    {6, "Logic"},
    {7, "Corvane Timbral Workbench"},
}};

// Vendor strings are at most 64 bytes with their terminator.
constexpr std::size_t kVendorBytes = 65;
constexpr int kLinearKnobMode = 2;

}  // namespace

int hostTypeOfVendor(const char* vendor) {
    if (!vendor) return 0;
    // The read stops after 65 bytes even if no terminator turns up.
    const std::string_view text(vendor, strnlen(vendor, kVendorBytes));
    for (const HostPrefix& p : kHostPrefixes) {
        // The match is exact and case-sensitive: "Logic Pro" gives 6, "logic" gives 0, and a text
        // shorter than the prefix cannot match.
        if (text.substr(0, p.prefix.size()) == p.prefix) return p.type;
    }
    return 0;
}

InstrumentInterface::InstrumentInterface(VstInstInterface* plugin) : vst(plugin) {}

// None of the three pointers is owned, so nothing is deleted here.
InstrumentInterface::~InstrumentInterface() = default;

void InstrumentInterface::setGui(GuiInterface* g) { gui = g; }
GuiInterface* InstrumentInterface::getGui() { return gui; }
void InstrumentInterface::setConnectionManager(CableConnectionManager* m) { connectionManager = m; }
CableConnectionManager* InstrumentInterface::getConnectionManager() { return connectionManager; }

void InstrumentInterface::setParameter(int id, float value) {
    if (vst) vst->setParameterAutomated(id, value);
}

void InstrumentInterface::reservedHook() {
    if (vst) vst->reservedHook();
}

float InstrumentInterface::getParameter(int id) { return vst ? vst->getParameter(id) : 0.0f; }

int InstrumentInterface::reservedQuery() { return vst ? vst->reservedQuery() : 0; }

void InstrumentInterface::getParameterWithFlag(int id, float& value, bool& flag) {
    flag = false;
    // Goes through the virtual getParameter, so a derived interface that overrides it also decides
    // this value.
    value = getParameter(id);
}

int InstrumentInterface::reservedStateQuery() { return vst ? vst->reservedStateQuery() : 0; }

void InstrumentInterface::noteOn(int note, int velocity) {
    if (vst) vst->playNote(note, velocity, 0);
}

void InstrumentInterface::noteOff(int note, int /*ignored*/) {
    // A note ends by being played with velocity 0, so noteOn with velocity 0 makes the same call.
    if (vst) vst->playNote(note, 0, 0);
}

std::string InstrumentInterface::longName(int id) {
    return vst ? vst->getParameterLongName(id) : std::string();
}

std::string InstrumentInterface::displayText(int id) {
    return vst ? vst->getParameterDisplayText(id) : std::string();
}

void InstrumentInterface::sizeWindow(int width, int height) {
    if (vst) vst->resizeWindow(width, height);
}

bool InstrumentInterface::isLearnable(int id) { return vst && vst->isMidiLearnable(id); }

void InstrumentInterface::addLearnTarget(int id) {
    if (vst) vst->addLearnTarget(id);
}

void InstrumentInterface::clearLearnTargets() {
    if (vst) vst->clearLearnTargets();
}

int InstrumentInterface::hostType() {
    // Zero-filled, so without a plug-in the text is empty and the host type comes out as 0.
    char vendor[kVendorBytes] = {};
    if (vst) vst->getHostVendorString(vendor);
    vendor[kVendorBytes - 1] = 0;
    return hostTypeOfVendor(vendor);
}

int InstrumentInterface::knobMode() {
    // Asked for its own sake by derived interfaces; every known host drags linearly here.
    hostType();
    return kLinearKnobMode;
}

bool InstrumentInterface::isAutomatable(int /*id*/) { return false; }

void InstrumentInterface::beginEdit(int id) {
    if (vst) vst->beginEdit(id);
}

void InstrumentInterface::endEdit(int id) {
    if (vst) vst->endEdit(id);
}

bool InstrumentInterface::hoverPopupsEnabled() { return true; }
bool InstrumentInterface::clickPopupsEnabled() { return true; }

}  // namespace ostinar
