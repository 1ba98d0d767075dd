// The sequencer panel and its effects section on a real plug-in instance:
// controls where the tables put them, each showing its own parameter (a
// step's next-step select and knob showing the same one); the chorus or
// phaser page following 424 (from another thread only at the next idle) and
// the title click; the filter bank's flat button; the step lamps following
// the engine's step; the clock lamp sharing the idle's one LFO 2 reading.
#include <algorithm>
#include <chrono>
#include <thread>

#include "gui/editor/effects_section_table.h"
#include "gui/editor/zorm_keyboard_panel.h"
#include "gui/editor/zorm_sequencer_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_lamp.h"
#include "plugin/params/parameter_ids.h"
#include "plugin/params/parameter_names.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "tests/gui/editor/panel_rig.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::PanelRig;

// The sequencer panel's corner in the patch panel.
constexpr int kLeft = 14;
constexpr int kTop = 9;

class SequencerPanelTest : public PanelRig {
protected:
    ZormSequencerPanel& panel() { return *root().getSequencerPanel(); }
    AComponent* atCentre(int x, int y, int w, int h) { return at(kLeft + x + w / 2, kTop + y + h / 2); }
    void clickTitle() { click(kLeft + 910, kTop + 10); }
    std::vector<int> litSteps() {
        std::vector<int> lit;
        for (int s = 0; s < 8; ++s)
            if (panel().stepLamp(s)->getLit()) lit.push_back(s);
        return lit;
    }
    bool isChild(AComponent* c) { return panel().contains(c); }
};

std::vector<std::string> titles(const COptionMenu* menu) {
    std::vector<std::string> out;
    for (int i = 0; i < menu->getNbEntries(); ++i) out.push_back(menu->getEntry(i)->getTitle());
    return out;
}

// The submenu of `menu` under `title`, or null.
COptionMenu* submenu(const COptionMenu* menu, const std::string& title) {
    for (int i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->getTitle() == title) return menu->getEntry(i)->getSubmenu();
    return nullptr;
}

TEST_F(SequencerPanelTest, ControlsSitWhereTheTablesPutThemAndShowTheirOwnParameter) {
    struct Case {
        int id;
        int x, y, width, height;  // sequencer panel coordinates
        int positions;            // selects: their label count
    };
    const Case cases[] = {
        {param::RATE_LFO_SEQUENCEUR, 19, 36, 54, 52, 0},
        {param::SORTIE3_PAS_SEQUENCEUR(3), 176, 129, 44, 45, 0},
        {param::SORTIE1_PAS_SEQUENCEUR(8), 396, 39, 44, 45, 0},
        {param::SUIVANT_PAS_SEQUENCEUR(4), 220, 235, 44, 45, 0},
        {param::SUIVANT_PAS_SEQUENCEUR(4), 233, 223, 18, 11, 10},
        {param::LISSAGE_SEQUENCEUR(4), 495, 188, 44, 45, 0},
        {param::SET_PAS_SEQUENCEUR(4), 232, 283, 21, 21, 0},
        {param::SET_LIGNE_SEQUENCEUR(3), 472, 143, 21, 21, 0},
        {param::REPET_PAS_SEQUENCEUR(4), 233, 199, 21, 21, 0},
        {param::LIAISON_PAS_SEQUENCEUR(4), 255, 174, 21, 21, 0},
        {param::ATTENTE_PAS_SEQUENCEUR(4), 215, 203, 18, 11, 8},
        {param::TYPE_SORTIE4_SEQUENCEUR, 472, 205, 22, 11, 12},
        {param::OFF_LFO_SEQUENCEUR, 53, 130, 21, 21, 0},
        {param::SYNC_TEMPO_SEQUENCEUR, 34, 95, 40, 29, 0},
        {param::PROGRESSION_SEQUENCEUR, 33, 175, 32, 33, 0},
        {param::TEMPS_SUSTAIN_SEQUENCEUR, 25, 221, 44, 45, 0},
        // Effects.
        {param::RES_GAIN_BANDE(1), 548, 128, 27, 24, 0},
        {param::RES_GAIN_BANDE(8), 663, 39, 44, 45, 0},
        {param::RES_QUAL_BANDE(8), 675, 85, 27, 24, 0},
        {param::RES_VOLUME, 675, 282, 27, 24, 0},
        {param::RES_VCA2, 613, 274, 40, 29, 0},
        {param::DELAI_CROSS1, 833, 169, 44, 45, 0},
        {param::DELAI_SYNC_TEMPO, 824, 34, 40, 29, 0},
        {param::CHORUS_DRY, 884, 219, 44, 45, 0},
        {param::CHORUS_VCA1, 886, 274, 40, 29, 0},
        {param::CHORUS_WET, 928, 219, 44, 45, 0},
        {kResetFilterBankCommand, 721, 282, 21, 21, 0},
    };
    for (const Case& c : cases) {
        AComponent* w = atCentre(c.x, c.y, c.width, c.height);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->bounds(), CRect(c.x, c.y, c.x + c.width, c.y + c.height)) << c.id;
        if (c.id == kResetFilterBankCommand) continue;
        for (float v : {0.0f, 1.0f}) {
            plugin->setParameter(c.id, v);
            const std::optional<float> shown = shownValue(w, c.positions);
            ASSERT_TRUE(shown.has_value()) << c.id;
            EXPECT_NEAR(*shown, expectedShown(interface().getParameter(c.id), c.positions), 1e-6) << c.id;
        }
    }
    // Rate 236 in the patch panel's own coordinates.
    EXPECT_EQ(at(33 + 27, 45 + 26), atCentre(19, 36, 54, 52));
}

TEST_F(SequencerPanelTest, InputJacksCarryTheirNamesAndShowWhetherACableIsIn) {
    const std::pair<int, const char*> jacks[] = {
        {param::INPUT_TRIG_SET_SEQUENCEUR(1), "Sequencer step 1"},
        {param::INPUT_TRIG_SET_SEQUENCEUR(8), "Sequencer step 8"},
        {param::IN_TRIG_LIGNE_SEQUENCEUR(2), "Sequencer line 2"},
        {param::INPUT_TRIG_ON_LFO_SEQUENCEUR, "Sequencer LFO on"},
        {param::INPUT_TRIG_OFF_LFO_SEQUENCEUR, "Sequencer LFO off"},
        {param::INPUT_TRIG_NEXT_SEQUENCEUR, "Sequencer next"},
    };
    const std::pair<int, int> places[] = {{79, 283}, {387, 283}, {451, 99}, {22, 156}, {53, 156}, {45, 283}};
    for (std::size_t i = 0; i < std::size(jacks); ++i) {
        auto* jack = dynamic_cast<ACableInput*>(atCentre(places[i].first, places[i].second, 21, 21));
        ASSERT_NE(jack, nullptr) << jacks[i].second;
        EXPECT_EQ(jack->getId(), jacks[i].first);
        EXPECT_EQ(jack->getName(), jacks[i].second);
        EXPECT_EQ(jack->getModuleName(), "Sequencer");
        EXPECT_EQ(jack->getFamilies(), kTriggerJack);
        plugin->setParameter(jacks[i].first, 77.0f);
        EXPECT_TRUE(jack->isPlugged());
        plugin->setParameter(jacks[i].first, -1.0f);
        EXPECT_FALSE(jack->isPlugged());
    }
}

TEST_F(SequencerPanelTest, PageFollows424AboveHalfWithTheSharedControlsOnBoth) {
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.51f, 1}, {0.5f, 0}, {1.0f, 1}, {0.7f, 1}, {0.3f, 0}};
    for (auto [value, page] : cases) {
        plugin->setParameter(effects_section::kPageParameter, value);
        EXPECT_EQ(panel().getEffectPage(), page) << value;
        for (AComponent* c : panel().chorusPage()) EXPECT_EQ(isChild(c), page == 0) << value;
        for (AComponent* c : panel().phaserPage()) EXPECT_EQ(isChild(c), page == 1) << value;
        // Dry level and both bus switches stay; the wet knob's place shows the page's own.
        for (int id : {param::CHORUS_DRY, param::CHORUS_VCA1, param::CHORUS_VCA2})
            EXPECT_TRUE(effects_section::onBothPages(id));
        EXPECT_NE(dynamic_cast<AKnob*>(atCentre(884, 219, 44, 45)), nullptr) << value;
        AComponent* wet = atCentre(928, 219, 44, 45);
        EXPECT_EQ(wet, page == 0 ? panel().chorusPage()[6] : panel().phaserPage()[4]) << value;
        const auto& cadre = effects_section::kTitleCadres[static_cast<std::size_t>(page)];
        EXPECT_EQ(panel().getTitleCadre()->bounds(),
                  CRect(cadre.x, cadre.y, cadre.x + cadre.width, cadre.y + cadre.height));
    }
    // Both pages' seven controls together with the rest: the count of
    // children is the same on either page.
    plugin->setParameter(effects_section::kPageParameter, 0.0f);
    const int chorusChildren = panel().childCount();
    plugin->setParameter(effects_section::kPageParameter, 1.0f);
    EXPECT_EQ(panel().childCount(), chorusChildren);
}

TEST_F(SequencerPanelTest, TheTitleClickSetsTheNextWholePageValue) {
    const std::pair<float, float> cases[] = {{0.0f, 1.0f}, {1.0f, 0.0f}, {0.7f, 1.0f}, {0.3f, 1.0f}};
    for (auto [before, after] : cases) {
        plugin->setParameter(effects_section::kPageParameter, before);
        clickTitle();
        EXPECT_EQ(plugin->getParameter(effects_section::kPageParameter), after) << before;
        EXPECT_EQ(panel().getEffectPage(), after > 0.5f ? 1 : 0) << before;
    }
    // The zone's ends are included; just outside, nothing changes.
    plugin->setParameter(effects_section::kPageParameter, 0.0f);
    for (auto [x, y, toggles] :
         {std::tuple{900, 5, true}, {939, 24, true}, {899, 10, false}, {920, 25, false}}) {
        const float before = plugin->getParameter(effects_section::kPageParameter);
        click(kLeft + x, kTop + y);
        EXPECT_EQ(plugin->getParameter(effects_section::kPageParameter) != before, toggles) << x << "," << y;
    }
}

TEST_F(SequencerPanelTest, APageChangeFromAnotherThreadShowsOnlyAtTheNextIdle) {
    plugin->setParameter(effects_section::kPageParameter, 0.0f);
    std::thread([this] { plugin->setParameter(effects_section::kPageParameter, 1.0f); }).join();
    EXPECT_EQ(panel().getEffectPage(), 0);
    for (AComponent* c : panel().chorusPage()) EXPECT_TRUE(isChild(c));
    idle();
    EXPECT_EQ(panel().getEffectPage(), 1);
    for (AComponent* c : panel().phaserPage()) EXPECT_TRUE(isChild(c));
}

TEST_F(SequencerPanelTest, OneClickOnTheFlatButtonFlattensTheWholeBank) {
    std::vector<int> ids;
    for (int band = 1; band <= 14; ++band) ids.push_back(param::RES_GAIN_BANDE(band));
    for (int band = 1; band <= 14; ++band) ids.push_back(param::RES_QUAL_BANDE(band));
    ids.push_back(param::RES_VOLUME);
    ASSERT_EQ(ids.size(), 29u);
    for (int id : ids) plugin->setParameter(id, 0.9f);
    plugin->setParameter(param::RES_VCA1, 0.0f);
    plugin->setParameter(param::RES_VCA2, 0.0f);
    click(kLeft + 721 + 10, kTop + 282 + 10);
    for (int id : ids) EXPECT_FLOAT_EQ(plugin->getParameter(id), 0.5f) << id;
    EXPECT_EQ(plugin->getParameter(param::RES_VCA1), 1.0f);
    EXPECT_EQ(plugin->getParameter(param::RES_VCA2), 1.0f);
    EXPECT_EQ(plugin->getParameter(kResetFilterBankCommand), 0.0f) << "released";
}

TEST_F(SequencerPanelTest, OneStepLampFollowsTheEnginesStep) {
    EXPECT_EQ(litSteps(), std::vector<int>{0}) << "lamp 1 until the first idle";
    const std::pair<int, int> jumps[] = {{4, 3}, {6, 5}, {1, 0}, {8, 7}};
    for (auto [button, index] : jumps) {
        plugin->setParameter(param::SET_PAS_SEQUENCEUR(button), 1.0f);
        render(512);
        plugin->setParameter(param::SET_PAS_SEQUENCEUR(button), 0.0f);
        render(512);
        ASSERT_EQ(plugin->getSequencerStep(), index);
        idle();
        EXPECT_EQ(panel().stepLamp(index)->getLit(), 1) << button;
        EXPECT_EQ(panel().getLastStep(), index);
        // The lamp put out stays lit for its hold, then only one is lit.
        std::this_thread::sleep_for(std::chrono::milliseconds(ALamp::kHoldMs + 30));
        idle();
        EXPECT_EQ(litSteps(), std::vector<int>{index}) << button;
    }
}

TEST_F(SequencerPanelTest, TheClockLampShowsTheIdlesOneLfo2Reading) {
    // LFO 2 as fast as it goes, running since its output is patched: it
    // ticks within a few blocks.
    plugin->setParameter(param::RATE_LFO(2), 1.0f);
    plugin->setParameter(param::INPUT_FILTRE1, 99.0f);  // OUT_LFO2_SIN
    idle();
    bool lit = false;
    for (int block = 0; block < 50 && !lit; ++block) {
        render(512);
        idle();
        lit = panel().getClockLamp()->getLit() != 0;
        // Whoever else looks within the same idle sees the same reading.
        EXPECT_EQ(interface().lfo2TickedThisIdle(), lit);
    }
    EXPECT_TRUE(lit);
    // The flag was cleared by the idle's one read.
    EXPECT_EQ(plugin->takeLfo2Tick(), 0);
}

TEST_F(SequencerPanelTest, TheBackgroundShowsThePagesPictureOnlyWhereThePictureLies) {
    using test::pixelAt;
    // Panel area x 860..960, y 50..100: the picture starts at x 883.
    const CRect area(0, 0, 100, 50);
    const CPoint offset(860, 50);
    const juce::Image& panelPicture = getBitmap(2003)->image();
    for (auto [value, bitmap] : {std::pair{0.0f, 2004}, {1.0f, 2005}}) {
        plugin->setParameter(effects_section::kPageParameter, value);
        COffscreenContext context(nullptr, area.width(), area.height());
        panel().drawBackground(&context, area, offset, 255);
        const juce::Image& page = getBitmap(bitmap)->image();
        int mismatches = 0;
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x) {
                const int px = offset.x + x;
                const int py = offset.y + y;
                const CColor expected =
                    px < effects_section::kPictureX
                        ? pixelAt(panelPicture, kLeft + px, kTop + py)
                        : pixelAt(page, px - effects_section::kPictureX, py - effects_section::kPictureY);
                mismatches += pixelAt(context.getImage(), x, y) == expected ? 0 : 1;
            }
        }
        EXPECT_EQ(mismatches, 0) << bitmap;
    }
    // Wholly outside the picture: the patch panel's own background alone.
    COffscreenContext context(nullptr, 40, 40);
    panel().drawBackground(&context, CRect(0, 0, 40, 40), CPoint(300, 100), 255);
    int mismatches = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            mismatches +=
                pixelAt(context.getImage(), x, y) == pixelAt(panelPicture, kLeft + 300 + x, kTop + 100 + y)
                    ? 0
                    : 1;
    EXPECT_EQ(mismatches, 0);
}

TEST_F(SequencerPanelTest, APageThatGoesDuringADragClosesTheEdit) {
    plugin->setParameter(effects_section::kPageParameter, 0.0f);
    const int wetX = kLeft + 928 + 22;
    const int wetY = kTop + 219 + 22;
    host.clearRecords();
    root().mouseDown(wetX, wetY, 1);
    root().mouseDragged(wetX, wetY - 10, 1);
    plugin->setParameter(effects_section::kPageParameter, 1.0f);
    EXPECT_FALSE(isChild(panel().chorusPage()[6]));
    // The release now finds no knob: the edit was ended when the knob left.
    root().mouseUp(wetX, wetY - 10, 1);
    EXPECT_EQ(host.beginEdits(), std::vector<VstInt32>{param::CHORUS_WET});
    EXPECT_EQ(host.endEdits(), std::vector<VstInt32>{param::CHORUS_WET});
}

TEST_F(SequencerPanelTest, TriggerMenusOfferTheMenuOnlyOutputsUnderTheirModulesInTableOrder) {
    CableConnectionManager* manager = interface().getConnectionManager();
    ASSERT_NE(manager, nullptr);
    auto* step1 = dynamic_cast<ACableInput*>(atCentre(79, 283, 21, 21));
    ASSERT_NE(step1, nullptr);
    manager->openInputMenu(step1);
    COptionMenu* menu = manager->getMenu(CableConnectionManager::kTriggerInput);
    ASSERT_NE(menu, nullptr);
    COptionMenu* modules = menu->getEntry(0)->getSubmenu();
    ASSERT_NE(modules, nullptr);
    const std::pair<const char*, std::vector<std::string>> expected[] = {
        {"Keyboard",
         {"Keyboard trigger On", "Keyboard trigger Off", "Keyboard follow 1", "Keyboard follow 2",
          "Keyboard follow 3", "Keyboard follow 4"}},
        {"Sequencer",
         {"Sequencer trigger", "Sequencer step 1", "Sequencer step 2", "Sequencer step 3", "Sequencer step 4",
          "Sequencer step 5", "Sequencer step 6", "Sequencer step 7", "Sequencer step 8"}},
    };
    for (const auto& [module, outputs] : expected) {
        COptionMenu* list = submenu(modules, module);
        ASSERT_NE(list, nullptr) << module;
        const std::vector<std::string> shown = titles(list);
        // Other panels may list trigger outputs of their own in the module: ours run in table order.
        EXPECT_NE(std::search(shown.begin(), shown.end(), outputs.begin(), outputs.end()), shown.end())
            << module;
    }
    // Choosing one patches the plug-in: "Sequencer step 3" is output 111.
    COptionMenu* sequencer = submenu(modules, "Sequencer");
    const std::vector<std::string> shown = titles(sequencer);
    const auto step3 = std::find(shown.begin(), shown.end(), "Sequencer step 3");
    ASSERT_NE(step3, shown.end());
    menu->reportChoice(sequencer, static_cast<int>(step3 - shown.begin()));
    EXPECT_EQ(plugin->getParameter(param::INPUT_TRIG_SET_SEQUENCEUR(1)), 111.0f);
    EXPECT_EQ(interface().connectedOutputOf(param::INPUT_TRIG_SET_SEQUENCEUR(1)), 111);
    // No menu-only output lies on a panel.
    for (APanel* p : {static_cast<APanel*>(&panel()), static_cast<APanel*>(root().getKeyboardPanel())})
        for (int i = 0; i < p->childCount(); ++i)
            EXPECT_EQ(dynamic_cast<ACableOutput*>(p->childAt(i)), nullptr);
}

}  // namespace
}  // namespace ostinar
