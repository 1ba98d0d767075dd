// The connection manager: cables dragged between jacks, the jack menus'
// rows and choices, unplugging by output, and the rebuild of the drawn
// cables from the parameters.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui/toolkit/a_option_menu.h"
#include "gui/toolkit/cable_set_view.h"
#include "gui/toolkit/rope.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/toolkit/cable_fixture.h"

namespace ostinar {
namespace {

using Kind = CableConnectionManager::MenuKind;

constexpr int kSaw = 10;
constexpr int kSquare = 11;
constexpr int kTri = 20;
constexpr int kGate = 77;
constexpr int kSyncOut = 90;
constexpr int kVcaIn = 660;
constexpr int kFilterIn = 600;
constexpr int kEnvTrigger = 650;
constexpr int kSyncIn = 640;

std::vector<std::string> titles(const COptionMenu* menu) {
    std::vector<std::string> out;
    for (int i = 0; i < menu->getNbEntries(); ++i) out.push_back(menu->getEntry(i)->getTitle());
    return out;
}

struct ManagerFixture : ::testing::Test {
    void SetUp() override {
        root = std::make_unique<APanel>(&rig.instrument, &rig.gui);
        root->setBounds(0, 0, 1016, 1360);
        saw = rig.output(root.get(), kSaw, "Saw", "Osc 1", 100, 100, kSignalJack, kRedCable);
        square = rig.output(root.get(), kSquare, "Square", "Osc 1", 140, 100, kSignalJack, kBlueCable);
        tri = rig.output(root.get(), kTri, "Tri", "LFO", 180, 100);
        gate = rig.output(root.get(), kGate, "Gate", "Keyboard", 220, 100, kTriggerJack);
        syncOut = rig.output(root.get(), kSyncOut, "Sync", "Osc 1", 260, 100, kSyncJack);
        vca = rig.input(root.get(), kVcaIn, "In", "VCA 1", 100, 500);
        filter = rig.input(root.get(), kFilterIn, "In", "Filter", 140, 500);
        envTrigger = rig.input(root.get(), kEnvTrigger, "Trig", "VCA 1", 180, 500, kTriggerJack);
        syncIn = rig.input(root.get(), kSyncIn, "Sync", "Osc 2", 220, 500, kSyncJack);
    }
    float value(int id) { return rig.instrument.getParameter(id); }
    void set(int id, float v) { rig.instrument.setParameter(id, v); }
    // A press on one jack's centre, a move, and the release on another point.
    void dragFromTo(ACable* from, CPoint to) {
        const CPoint start = from->centre();
        root->mouseDown(start.x, start.y, kLButton);
        root->mouseDragged((start.x + to.x) / 2, (start.y + to.y) / 2, kLButton);
        root->mouseDragged(to.x, to.y, kLButton);
        root->mouseUp(to.x, to.y, 0);
    }
    bool anyHighlighted() {
        for (ACable* j : std::initializer_list<ACable*>{saw, square, tri, vca, filter})
            if (j->isHighlighted()) return true;
        return false;
    }
    // Opens the jack's menu with a right click and returns it.
    COptionMenu* openMenu(ACable* jack, Kind kind) {
        const CPoint c = jack->centre();
        root->mouseDown(c.x, c.y, kRButton);
        root->mouseUp(c.x, c.y, 0);
        return rig.manager.getMenu(kind);
    }

    test::CableRig rig;
    std::unique_ptr<APanel> root;
    ACableOutput *saw, *square, *tri, *gate, *syncOut;
    ACableInput *vca, *filter, *envTrigger, *syncIn;
};

TEST_F(ManagerFixture, UnpluggedInputDraggedToAnOutputTakesItsIdAndTheHighlightsGo) {
    const CPoint c = vca->centre();
    root->mouseDown(c.x, c.y, kLButton);
    EXPECT_TRUE(saw->isHighlighted() && square->isHighlighted() && tri->isHighlighted());
    EXPECT_FALSE(vca->isHighlighted() || filter->isHighlighted());
    EXPECT_FALSE(gate->isHighlighted()) << "only signal jacks are targets";
    root->mouseDragged(square->centre().x, square->centre().y, kLButton);
    root->mouseUp(square->centre().x, square->centre().y, 0);
    EXPECT_EQ(value(kVcaIn), kSquare);
    EXPECT_FALSE(anyHighlighted());
    EXPECT_FALSE(rig.manager.isDragging());
}

TEST_F(ManagerFixture, PluggedInputPulledOutMovesTheCableOrStaysUnplugged) {
    struct Case {
        const char* dropOn;
        float vca;
        float filter;
    };
    const Case cases[] = {{"filter", -1.0f, kSaw}, {"panel", -1.0f, -1.0f}, {"output", -1.0f, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropOn);
        set(kVcaIn, kSaw);
        set(kFilterIn, -1.0f);
        const CPoint start = vca->centre();
        root->mouseDown(start.x, start.y, kLButton);
        EXPECT_EQ(value(kVcaIn), -1.0f) << "pulled out at the press";
        EXPECT_TRUE(filter->isHighlighted() && vca->isHighlighted());
        const std::string on = c.dropOn;
        const CPoint to = on == "filter"   ? filter->centre()
                          : on == "output" ? tri->centre()
                                           : CPoint(700, 900);
        root->mouseDragged(to.x, to.y, kLButton);
        root->mouseUp(to.x, to.y, 0);
        EXPECT_EQ(value(kVcaIn), c.vca);
        EXPECT_EQ(value(kFilterIn), c.filter);
        EXPECT_FALSE(anyHighlighted());
    }
}

TEST_F(ManagerFixture, InputHoldingNoRegisteredSignalOutputDragsAsIfUnplugged) {
    const float values[] = {static_cast<float>(kGate),
                            150.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            1.0e30f,
                            -0.5f};
    for (float v : values) {
        SCOPED_TRACE(v);
        set(kVcaIn, v);
        const CPoint start = vca->centre();
        root->mouseDown(start.x, start.y, kLButton);
        EXPECT_TRUE(saw->isHighlighted()) << "the outputs are the targets";
        EXPECT_FALSE(filter->isHighlighted());
        root->mouseUp(tri->centre().x, tri->centre().y, 0);
        EXPECT_EQ(value(kVcaIn), kTri);
    }
}

TEST_F(ManagerFixture, OutputDraggedToAnInputPlugsItAndKeepsItsOtherCables) {
    set(kFilterIn, kSaw);
    dragFromTo(saw, vca->centre());
    EXPECT_EQ(value(kVcaIn), kSaw);
    EXPECT_EQ(value(kFilterIn), kSaw);
    dragFromTo(saw, CPoint(600, 800));
    EXPECT_EQ(rig.manager.findInputConnectedTo(kSaw), kFilterIn);
}

TEST_F(ManagerFixture, MenuRowsListModulesInOrderAndTheConnectionState) {
    set(kVcaIn, kSaw);
    set(kFilterIn, kSaw);
    COptionMenu* out = openMenu(saw, Kind::kSignalOutput);
    EXPECT_EQ(titles(out),
              (std::vector<std::string>{"Connect", "-", "Remove connection", "-",
                                        "Connected to [ Filter - In ]", "Connected to [ VCA 1 - In ]"}));
    const COptionMenu* modules = out->getEntry(0)->getSubmenu();
    ASSERT_NE(modules, nullptr);
    EXPECT_EQ(titles(modules), (std::vector<std::string>{"Filter", "VCA 1"}));
    EXPECT_EQ(openMenu(tri, Kind::kSignalOutput)->getEntry(4)->getTitle(), "[ Not Connected ]");

    struct Case {
        float value;
        const char* status;
    };
    const Case cases[] = {{kSaw, "Connected to [ Osc 1 - Saw ]"},
                          {-1.0f, "[ Not Connected ]"},
                          {-2.0f, "[ Not Connected ]"},
                          {kGate, "Connected to [ 77 ]"},
                          {std::numeric_limits<float>::quiet_NaN(), "[ Not Connected ]"}};
    for (const Case& c : cases) {
        set(kVcaIn, c.value);
        COptionMenu* in = openMenu(vca, Kind::kSignalInput);
        EXPECT_EQ(titles(in), (std::vector<std::string>{"Connect", "-", "Remove connection", "-", c.status}));
    }
    const COptionMenu* outputs = rig.manager.getMenu(Kind::kSignalInput)->getEntry(0)->getSubmenu();
    EXPECT_EQ(titles(outputs), (std::vector<std::string>{"LFO", "Osc 1"}));
    EXPECT_EQ(titles(outputs->getEntry(1)->getSubmenu()), (std::vector<std::string>{"Saw", "Square"}));

    set(kEnvTrigger, kGate);
    COptionMenu* trig = openMenu(envTrigger, Kind::kTriggerInput);
    EXPECT_EQ(titles(trig), (std::vector<std::string>{"Connect", "-", "Remove connection", "-",
                                                      "Connected to [ Keyboard - Gate ]"}));
    EXPECT_EQ(titles(trig->getEntry(0)->getSubmenu()), (std::vector<std::string>{"Keyboard"}));
    COptionMenu* sync = openMenu(syncIn, Kind::kSyncInput);
    EXPECT_EQ(titles(sync->getEntry(0)->getSubmenu()), (std::vector<std::string>{"Sync"}))
        << "sync outputs are listed without modules";
}

TEST_F(ManagerFixture, InputWithADefaultConnectionOffersTheBypass) {
    JackStyle style(rig.strip, 20, 20, false, 2);
    style.overlayBitmap = rig.overlay;
    ACableInput* mod = rig.input(root.get(), 700, "FM", "Osc 1", 300, 500, kSignalJack, &style);
    COptionMenu* menu = openMenu(mod, Kind::kSignalInput);
    EXPECT_EQ(titles(menu),
              (std::vector<std::string>{"Connect", "-", "Remove connection", "Bypass default connection", "-",
                                        "[ Not Connected ]"}));
    menu->reportChoice(menu, 3);
    EXPECT_EQ(value(700), -2.0f);
    EXPECT_TRUE(mod->isBypassed());
    menu = openMenu(mod, Kind::kSignalInput);
    menu->reportChoice(menu, 2);
    EXPECT_EQ(value(700), -1.0f);
}

TEST_F(ManagerFixture, MenuChoicesConnectAndRemove) {
    COptionMenu* in = openMenu(vca, Kind::kSignalInput);
    COptionMenu* osc = in->getEntry(0)->getSubmenu()->getEntry(1)->getSubmenu();
    in->reportChoice(osc, 1);
    EXPECT_EQ(value(kVcaIn), kSquare);

    COptionMenu* out = openMenu(tri, Kind::kSignalOutput);
    COptionMenu* filterModule = out->getEntry(0)->getSubmenu()->getEntry(0)->getSubmenu();
    out->reportChoice(filterModule, 0);
    EXPECT_EQ(value(kFilterIn), kTri);

    // "Remove connection" of an output spares trigger and sync inputs holding the same number.
    set(kVcaIn, kTri);
    set(kEnvTrigger, kTri);
    set(kSyncIn, kTri);
    out = openMenu(tri, Kind::kSignalOutput);
    out->reportChoice(out, 2);
    EXPECT_EQ(value(kVcaIn), -1.0f);
    EXPECT_EQ(value(kFilterIn), -1.0f);
    EXPECT_EQ(value(kEnvTrigger), kTri);
    EXPECT_EQ(value(kSyncIn), kTri);

    COptionMenu* trig = openMenu(envTrigger, Kind::kTriggerInput);
    trig->reportChoice(trig->getEntry(0)->getSubmenu()->getEntry(0)->getSubmenu(), 0);
    EXPECT_EQ(value(kEnvTrigger), kGate);
    trig = openMenu(envTrigger, Kind::kTriggerInput);
    trig->reportChoice(trig, 2);
    EXPECT_EQ(value(kEnvTrigger), -1.0f);
    COptionMenu* sync = openMenu(syncIn, Kind::kSyncInput);
    sync->reportChoice(sync->getEntry(0)->getSubmenu(), 0);
    EXPECT_EQ(value(kSyncIn), kSyncOut);

    // Separators and status lines do nothing.
    set(kVcaIn, kSaw);
    in = openMenu(vca, Kind::kSignalInput);
    in->reportChoice(in, 4);
    in->reportChoice(in, 3);
    EXPECT_EQ(value(kVcaIn), kSaw);
}

TEST_F(ManagerFixture, InactiveJacksStayOutOfConnectUntilTheMenusAreRefilled) {
    CableConnectionManager manager(&rig.instrument, &rig.gui);
    manager.registerOutput(saw, "Osc 1");
    manager.registerOutput(square, "Osc 1");
    manager.registerOutput(tri, "LFO");
    tri->setActive(false);
    manager.openInputMenu(vca);
    const auto modules = [&] {
        return titles(manager.getMenu(Kind::kSignalInput)->getEntry(0)->getSubmenu());
    };
    EXPECT_EQ(modules(), (std::vector<std::string>{"Osc 1"}));
    tri->setActive(true);
    manager.openInputMenu(vca);
    EXPECT_EQ(modules(), (std::vector<std::string>{"Osc 1"})) << "filled once";
    manager.invalidateJackMenus();
    manager.openInputMenu(vca);
    EXPECT_EQ(modules(), (std::vector<std::string>{"LFO", "Osc 1"}));
}

TEST_F(ManagerFixture, AChoiceMadeAfterTheManagerWentReachesNobody) {
    auto manager = std::make_unique<CableConnectionManager>(&rig.instrument, &rig.gui);
    manager->registerOutput(saw, "Osc 1");
    manager->openInputMenu(vca);
    COptionMenu* menu = manager->getMenu(Kind::kSignalInput);
    COptionMenu* osc = menu->getEntry(0)->getSubmenu()->getEntry(0)->getSubmenu();
    // What a frame showing the menu keeps.
    menu->remember();
    manager.reset();
    rig.instrument.log.clear();
    menu->reportChoice(osc, 0);
    menu->reportChoice(menu, 2);
    EXPECT_TRUE(rig.instrument.log.empty());
    EXPECT_EQ(value(kVcaIn), -1.0f);
    menu->forget();
}

TEST_F(ManagerFixture, DisconnectingAnOutputUnplugsEverySignalInputItFeeds) {
    set(kVcaIn, kSaw);
    set(kFilterIn, kSaw);
    set(kEnvTrigger, kSaw);
    EXPECT_EQ(rig.manager.findInputConnectedTo(kSaw), kFilterIn);
    EXPECT_EQ(rig.manager.findInputConnectedTo(kTri), -1);
    rig.manager.disconnectOutput(kSaw);
    EXPECT_EQ(value(kVcaIn), -1.0f);
    EXPECT_EQ(value(kFilterIn), -1.0f);
    EXPECT_EQ(value(kEnvTrigger), kSaw);
    set(kVcaIn, kSquare);
    rig.manager.disconnectInput(kVcaIn);
    EXPECT_EQ(value(kVcaIn), -1.0f);
}

TEST_F(ManagerFixture, RebuildDrawsSignalCablesInTheirColourAndWarnsOfUnknownOutputs) {
    CableSetView view;
    set(kVcaIn, kSaw);
    set(kFilterIn, kGate);
    set(kEnvTrigger, kGate);
    set(kSyncIn, kSyncOut);
    testing::internal::CaptureStdout();
    rig.manager.rebuildCables(&view);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING : connection 600 -> 77 output not found\n");
    ASSERT_EQ(view.cableCount(), 1);
    Rope* rope = view.cable(0);
    EXPECT_EQ(rope->getColour(), kRedCable);
    EXPECT_EQ(rope->getInput(), vca);
    EXPECT_TRUE(rope->matches(vca->centre().x, vca->centre().y, saw->centre().x, saw->centre().y));

    // A rebuild with nothing changed keeps the rope; a new connection adds one.
    set(kFilterIn, kSquare);
    testing::internal::CaptureStdout();
    rig.manager.rebuildCables(&view);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(view.cableCount(), 2);
    EXPECT_EQ(view.cable(0), rope) << "kept, with its motion";
    EXPECT_EQ(view.cable(1)->getColour(), kBlueCable) << "new ropes go on top";

    // While a cable is dragged it follows the pointer, last, selected, white from an input.
    set(kFilterIn, -1.0f);
    const CPoint c = filter->centre();
    root->mouseDown(c.x, c.y, kLButton);
    root->mouseDragged(500, 700, kLButton);
    rig.manager.rebuildCables(&view);
    ASSERT_EQ(view.cableCount(), 2);
    Rope* drag = view.cable(1);
    EXPECT_TRUE(drag->isDragging());
    EXPECT_TRUE(drag->isSelected());
    EXPECT_EQ(drag->getColour(), kWhiteCable);
    EXPECT_TRUE(drag->matches(c.x, c.y, 500, 700));
    root->mouseDragged(520, 720, kLButton);
    EXPECT_EQ(drag->node(Rope::kNodes - 1).x, 520.0) << "the far end follows at once";
    root->mouseUp(900, 1300, 0);
    EXPECT_FALSE(drag->isDragging());
}

TEST_F(ManagerFixture, PeriodicSyncRebuildsAtMostEveryHalfSecond) {
    CableSetView view;
    set(kVcaIn, kSaw);
    rig.manager.periodicSync(500, &view);
    EXPECT_EQ(view.cableCount(), 0) << "500 ms have not passed since 0";
    rig.manager.periodicSync(501, &view);
    EXPECT_EQ(view.cableCount(), 1);
    set(kFilterIn, kSaw);
    rig.manager.periodicSync(1001, &view);
    EXPECT_EQ(view.cableCount(), 1);
    rig.manager.periodicSync(1002, &view);
    EXPECT_EQ(view.cableCount(), 2);
}

}  // namespace
}  // namespace ostinar
