// The bridge from the plug-in to the widgets: the receptor registry and its
// fan-out, changes from other threads held in the mailbox until the GUI
// thread delivers them, lazy style lists, and the instrument interface's
// host classification.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/toolkit/a_parameter_receptor.h"
#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "tests/gui/toolkit/toolkit_fixture.h"

namespace ostinar {
namespace {

// Checks how changes travel from the plug-in to the widgets that show them. On the GUI thread a
// change goes straight to the receptors registered under its id; from another thread it is stored
// in a mailbox until deliverPendingChanges runs on the GUI thread. Recorders write what they are
// told into a shared log, which shows order, count and values together. The rest covers style
// lists filled on first use and the answers the instrument interface gives when nothing overrides
// them.
struct Recorder : AParameterReceptor {
    explicit Recorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
    void parameterChanged(int id, float value) override {
        log->push_back(name + " " + std::to_string(id) + "=" + std::to_string(value).substr(0, 4));
    }
    void learnStateChanged(float state) override {
        log->push_back(name + " learn " + std::to_string(static_cast<int>(state)));
    }
    std::string name;
    std::vector<std::string>* log;
};

// The test's own thread plays the GUI thread, so changes made directly in a test body fan out at
// once.
struct Registry : ::testing::Test {
    GuiInterface gui;
    std::vector<std::string> log;
    Recorder a{"a", &log};
    Recorder b{"b", &log};
};

TEST_F(Registry, ReceptorsOfAnIdAreToldInRegistrationOrderAndNoOthers) {
    // The second recorder goes in first, so the expected order can come from registration and not
    // from the names or the order of declaration.
    gui.addReceptor(7, &b);
    gui.addReceptor(7, &a);
    gui.addReceptor(8, &a);
    gui.parameterChanged(7, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"b 7=0.50", "a 7=0.50"}));
    log.clear();
    gui.parameterChanged(8, 0.25f);
    gui.parameterChanged(9, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a 8=0.25"}));
    log.clear();
    gui.learnStateChanged(7, 2.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"b learn 2", "a learn 2"}));
}

TEST_F(Registry, PairRegisteredTwiceIsToldTwiceAndRemovedOnceAtATime) {
    gui.addReceptor(3, &a);
    gui.addReceptor(3, &a);
    gui.removeReceptor(3, &b);  // never registered: nothing
    gui.removeReceptor(4, &a);
    gui.parameterChanged(3, 0.0f);
    EXPECT_EQ(log.size(), 2u);
    // One removal takes out one of the two registrations, so a widget that registers twice has to
    // remove itself twice.
    gui.removeReceptor(3, &a);
    log.clear();
    gui.parameterChanged(3, 0.0f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Registry, ChangesFromAnotherThreadWaitForDeliveryAndArriveOnceWithTheLatestValue) {
    gui.addReceptor(12, &a);
    gui.addReceptor(13, &b);
    std::thread audio([&] {
        EXPECT_FALSE(gui.isGuiThread());
        gui.parameterChanged(12, 0.1f);
        gui.parameterChanged(12, 0.9f);
        gui.learnStateChanged(13, 1.0f);
        gui.parameterChanged(13, 0.3f);
    });
    // Joining first means that all four posts are finished, so the empty log shows that they were
    // held back and not merely late.
    audio.join();
    EXPECT_TRUE(log.empty()) << "no receptor is touched off the GUI thread";
    gui.deliverPendingChanges();
    // The mailbox keeps one value per id, so 0.1 is overwritten by 0.9 and never shown. For id 13
    // the value arrives before the learn state, although the learn state was posted first.
    EXPECT_EQ(log, (std::vector<std::string>{"a 12=0.90", "b 13=0.30", "b learn 1"}));
    log.clear();
    gui.deliverPendingChanges();
    EXPECT_TRUE(log.empty());
}

TEST_F(Registry, LaterChangeOnTheGuiThreadIsNotUndoneByAnOlderPendingOne) {
    gui.addReceptor(5, &a);
    std::thread([&] { gui.parameterChanged(5, 0.2f); }).join();
    // A direct change must also cancel what is still pending for the id; otherwise the delivery
    // below would bring back the older 0.2.
    gui.parameterChanged(5, 0.7f);
    gui.deliverPendingChanges();
    EXPECT_EQ(log, (std::vector<std::string>{"a 5=0.70"}));
}

TEST_F(Registry, IdsOutsideTheMailboxFromOtherThreadsAreDropped) {
    // These ids lie just outside both ends of the mailbox, which takes 0 to kCapacity - 1.
    gui.addReceptor(-1, &a);
    gui.addReceptor(ParameterMailbox::kCapacity, &a);
    std::thread([&] {
        gui.parameterChanged(-1, 0.5f);
        gui.parameterChanged(ParameterMailbox::kCapacity, 0.5f);
        gui.learnStateChanged(1 << 30, 1.0f);
    }).join();
    gui.deliverPendingChanges();
    EXPECT_TRUE(log.empty());
    gui.parameterChanged(ParameterMailbox::kCapacity, 0.5f);
    EXPECT_EQ(log.size(), 1u) << "on the GUI thread any id fans out";
}

// Automation from another thread while widgets under that id come and go on
// the GUI thread: every delivery meets a live receptor and the last value
// posted is the one shown. Run under the thread sanitizer as well.
TEST(RegistryThreads, AutomationWhileWidgetsAreBuiltAndDestroyed) {
    GuiInterface gui;
    test::FakeInstrument instrument;
    instrument.setGui(&gui);
    gui.setInstrument(&instrument);
    KnobStyle style(nullptr, 40, 40, 64, false);
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread automation([&] {
        int n = 0;
        while (!stop.load()) {
            gui.parameterChanged(20, static_cast<float>(n % 64) / 64.0f);
            gui.learnStateChanged(20, static_cast<float>(n % 4));
            posted = ++n;
        }
        // Posted after the loop has seen the stop flag, so it is the last value, and no delivery
        // in the rounds below can have used it up.
        gui.parameterChanged(20, 1.0f);
    });
    AKnob* last = nullptr;
    // The rounds go on until both limits are met, so a slowly starting automation thread still
    // overlaps with the building and destroying.
    for (int round = 0; round < 100 || posted.load() < 1000; ++round) {
        // The panel and its eight knobs are destroyed at the end of each round, taking their
        // registrations with them while the other thread keeps posting.
        APanel root(&instrument, &gui);
        for (int k = 0; k < 8; ++k)
            last = root.add(std::make_unique<AKnob>(&style, &instrument, 20, -1, true));
        gui.deliverPendingChanges();
    }
    stop = true;
    automation.join();
    EXPECT_GT(posted.load(), 0);
    APanel root(&instrument, &gui);
    last = root.add(std::make_unique<AKnob>(&style, &instrument, 20, -1, true));
    gui.deliverPendingChanges();
    // The value 1.0 selects the last of the 64 frames, index 63.
    EXPECT_EQ(last->getFrameIndex(), 63);
}

// Fills one list and counts how often it is asked to; the slider list keeps the base's behaviour
// for comparison.
struct FillingGui : GuiInterface {
    void fillKnobStyles() override {
        ++fills;
        knobStyles.emplace_back(nullptr, 45, 44, 64, false);
    }
    int fills = 0;
};

TEST(StyleLists, GetterFillsAnEmptyListOnceAndRefusesIndicesOutsideIt) {
    FillingGui gui;
    KnobStyle* s = gui.knobStyle(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 45);
    // The same address comes back, so the list was not filled again, which could have moved its
    // elements and left earlier pointers dangling.
    EXPECT_EQ(gui.knobStyle(0), s);
    EXPECT_EQ(gui.fills, 1);
    EXPECT_EQ(gui.knobStyle(1), nullptr);
    EXPECT_EQ(gui.knobStyle(-1), nullptr);
    EXPECT_EQ(gui.sliderStyle(0), nullptr) << "the base fills nothing";
}

TEST(InstrumentInterfaceBase, HostTypeFromTheVendorStringPrefix) {
    struct Case {
        const char* vendor;
        int type;
    };
    // Text after a known prefix does not matter, but case does, so "logic" gives 0. "Corvane"
    // alone is shorter than the prefixes it begins and gives 0 too, as do an empty string and
    // null.
    const Case cases[] = {
        {"CorvaneAudioUnit", 1},
        {"ProTools 12", 2},
        {"Image-Line", 3},
        {"FXpansion Audio", 4},
        {"DigitalPerformer", 5},
        {"Logic Pro X and further words", 6},
        {"Corvane Timbral Workbench", 7},
        {"Corvane", 0},
        {"logic", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostTypeOfVendor(c.vendor), c.type) << (c.vendor ? c.vendor : "null");
}

TEST(InstrumentInterfaceBase, DefaultsWithoutAPlugin) {
    // The fake instrument has its own versions of these two methods, so they are sent back to the
    // base to make its defaults visible.
    struct Bare : test::FakeInstrument {
        int knobMode() override { return InstrumentInterface::knobMode(); }
        float getParameter(int id) override { return InstrumentInterface::getParameter(id); }
    } bare;
    EXPECT_EQ(bare.knobMode(), 2);
    EXPECT_FALSE(bare.isAutomatable(0));
    EXPECT_FALSE(bare.isAutomatable(343));
    // Both start at the opposite of the expected result, so the checks fail if the call leaves
    // either of them unwritten.
    float value = 1.0f;
    bool flag = true;
    bare.getParameterWithFlag(5, value, flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(bare.longName(3).empty(), false);  // the fake's own
    // The qualified call bypasses the fake's override and reaches the base version directly.
    EXPECT_TRUE(bare.InstrumentInterface::longName(3).empty());
}

}  // namespace
}  // namespace ostinar
