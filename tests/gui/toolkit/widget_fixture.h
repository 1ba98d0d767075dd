// A root panel over a fake instrument, for the tests of single widgets.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/gui_interface.h"
#include "tests/gui/toolkit/toolkit_fixture.h"

namespace ostinar::test {

struct WidgetFixture : ::testing::Test {
    WidgetFixture() {
        instrument.setGui(&gui);
        gui.setInstrument(&instrument);
        root = std::make_unique<APanel>(&instrument, &gui);
        root->setBounds(0, 0, 1016, 1360);
    }
    template <typename W, typename... Args>
    W* place(int x, int y, Args&&... args) {
        W* w = root->add(std::make_unique<W>(std::forward<Args>(args)...));
        w->setPosition(x, y);
        return w;
    }
    // The instrument's log without the parameter sets.
    std::vector<std::string> edits() const { return editsIn(instrument); }

    GuiInterface gui;
    FakeInstrument instrument;
    std::unique_ptr<APanel> root;
};

}  // namespace ostinar::test
