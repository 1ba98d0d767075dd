/*
 * Builds the panels of the 1U rack: each constructor sets a background, adds a header when the
 * module is numbered, and hands its control table to buildControls. Positions, ids and child order
 * therefore come from the tables. The one behaviour added after construction is the follower's
 * idle, which passes the gate state to its lamp.
 */
#include "gui/editor/modules/panel1u_modules.h"

#include "gui/editor/modules/panel1u_module_tables.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_lamp.h"

namespace ostinar {

Panel1UEnv::Panel1UEnv(ZormInterface* i, std::string n, ModifiableRack* r, int number)
    : Panel1U(i, std::move(n), r), number(number) {
    setBackground(rack_1u::kEnvelopeBackground);
    // Header bitmaps are consecutive: envelope 5 gets 2604 + 5 = 2609 and the followers start at
    // 2610, so a number of 6 would show a follower's header.
    setHeader(rack_1u::kEnvelopeHeader + number);
    buildControls(rack_1u::envelopeRows(number));
}

Panel1UTrig::Panel1UTrig(ZormInterface* i, std::string n, ModifiableRack* r) : Panel1U(i, std::move(n), r) {
    setBackground(rack_1u::kTrigBackground);
    buildControls(rack_1u::trigRows());
}

Panel1UNoise::Panel1UNoise(ZormInterface* i, std::string n, ModifiableRack* r) : Panel1U(i, std::move(n), r) {
    setBackground(rack_1u::kNoiseBackground);
    buildControls(rack_1u::noiseRows());
}

Panel1URingMod::Panel1URingMod(ZormInterface* i, std::string n, ModifiableRack* r)
    : Panel1U(i, std::move(n), r) {
    setBackground(rack_1u::kRingModBackground);
    buildControls(rack_1u::ringModRows());
}

Panel1USuiveur::Panel1USuiveur(ZormInterface* i, std::string n, ModifiableRack* r, int number)
    : Panel1U(i, std::move(n), r), number(number) {
    setBackground(rack_1u::kFollowerBackground);
    setHeader(rack_1u::kFollowerHeader + number);
    // The cast is unchecked, so the lamp must stay the table's last row.
    gateLamp = static_cast<ALamp*>(buildControls(rack_1u::followerRows(number)).back());
}

void Panel1USuiveur::idle() {
    APanel::idle();
    if (interface && gateLamp) gateLamp->setLit(interface->envFollowerGate(number) != 0 ? 1 : 0);
}

Panel1USampleAndHold::Panel1USampleAndHold(ZormInterface* i, std::string n, ModifiableRack* r, int number)
    : Panel1U(i, std::move(n), r), number(number) {
    setBackground(rack_1u::kSampleAndHoldBackground);
    setHeader(rack_1u::kSampleAndHoldHeader + number);
    buildControls(rack_1u::sampleAndHoldRows(number));
}

}  // namespace ostinar
