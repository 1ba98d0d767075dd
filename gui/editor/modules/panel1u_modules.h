#pragma once
// The modules of the 1U rack: six auxiliary envelopes, the dual trigger
// delay, the noise source, the ring modulator, four envelope followers and
// two sample-and-holds. Each builds its controls from its table
// (panel1u_module_tables.h) over its own background and, when numbered, its header.
//
// Threads: the GUI thread only.

#include <string>

#include "gui/editor/module_panel.h"

namespace ostinar {

class ALamp;

// Auxiliary envelope n (0..5).
class Panel1UEnv : public Panel1U {
public:
    Panel1UEnv(ZormInterface* interface, std::string name, ModifiableRack* rack, int number);
    int getNumber() const { return number; }

private:
    int number;
};

// The dual trigger delay: its two outputs live only in the cable menus.
class Panel1UTrig : public Panel1U {
public:
    Panel1UTrig(ZormInterface* interface, std::string name, ModifiableRack* rack);
};

class Panel1UNoise : public Panel1U {
public:
    Panel1UNoise(ZormInterface* interface, std::string name, ModifiableRack* rack);
};

class Panel1URingMod : public Panel1U {
public:
    Panel1URingMod(ZormInterface* interface, std::string name, ModifiableRack* rack);
};

// Envelope follower n (0..3): its two trigger outputs live only in the cable
// menus, and its lamp shows the gate.
class Panel1USuiveur : public Panel1U {
public:
    Panel1USuiveur(ZormInterface* interface, std::string name, ModifiableRack* rack, int number);
    // The lamp lights while the follower's gate is open, and for at least
    // the lamp's hold time after a short gate.
    void idle() override;
    int getNumber() const { return number; }
    ALamp* getGateLamp() const { return gateLamp; }

private:
    int number;
    ALamp* gateLamp = nullptr;
};

// Sample-and-hold n (0, 1). Its frequency-modulation input has no socket.
class Panel1USampleAndHold : public Panel1U {
public:
    Panel1USampleAndHold(ZormInterface* interface, std::string name, ModifiableRack* rack, int number);
    int getNumber() const { return number; }

private:
    int number;
};

}  // namespace ostinar
