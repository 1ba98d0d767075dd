#pragma once
// The editor's connection manager: the toolkit's manager plus the two things
// the instrument's panel needs of it. The racks exchange the modules in their
// slots, which changes the set of jacks on the panel, so a slot change makes
// every jack menu list the jacks afresh at its next opening. And the keyboard
// panel shows, under each joystick axis, the name of the input its output
// drives.
//
// One is made at each opening of the editor, before the widget tree, and
// released at close after the tree and before the GUI interface it is
// registered with.
//
// Threads: the GUI thread only. Slot changes made on other threads reach it
// through the editor's mailbox, like every other notification.

#include <array>

#include "gui/toolkit/cable_connection_manager.h"

namespace ostinar {

class ZormGuiInterface;
class ZormInterface;

class ZormConnectionManager : public CableConnectionManager {
public:
    // The slot parameters of the 2U rack (412..415) and the 1U rack (416..423).
    static constexpr int kFirstRackSlot = 412;
    static constexpr int kLastRackSlot = 423;
    // The joystick outputs whose targets the cable-name displays 1..4 show.
    static constexpr std::array<int, 4> kJoystickOutputs = {117, 118, 119, 120};

    ZormConnectionManager(ZormInterface* instrument, ZormGuiInterface* gui);
    ~ZormConnectionManager() override;

    // A rack slot changed: the jacks the menus may offer changed with it.
    void parameterChanged(int id, float value) override;
    void learnStateChanged(float) override {}

    // Each cable-name display gets the name of the signal input its joystick
    // output is plugged into (the highest cable parameter id when several
    // are), or the empty text when the output drives nothing.
    void publishCableNames();

private:
    ZormInterface* instrument;
    ZormGuiInterface* gui;
};

}  // namespace ostinar
