// The filter module panel on a real instance, offscreen: the face follows the
// filter's type parameter from any source, a click on the title band steps
// the type and removes the cable of the input the new face hides, and a type
// arriving on the parameter road (preset, chunk, another thread) removes no
// cable.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "gui/editor/modules/zorm_filter_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_select.h"
#include "gui/toolkit/bitmap_cache.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "plugin/params/parameter_names.h"
#include "tests/gui/editor/panel_rig.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar::test {
namespace {

namespace fp = filter_panel;

// Filter 1's ids, as the panel's user knows them.
constexpr int kSelect = 453;
// This input and the resonance one below lie at the same place, x 20 and y 191. Each face in
// kFaces has just one of the two as a child, so the tests use this pair of ids to see which cable
// a change of type leaves plugged.
constexpr int kFreqMod1Cable = 574;
constexpr int kResModCable = 573;

// What each face shows, written out from the panel's description.
struct Face {
    // Equal to the entry's index in kFaces: the tests look faces up by layout number, so the
    // entries must stay in layout order.
    int layout;
    int background;
    // The face's own controls in the order they become children, with places.
    std::vector<std::pair<fp::Part, std::array<int, 2>>> shown;
    // The second frequency input belongs to every face but moves with it: x is 54 or 49, while y
    // stays 191.
    int freqMod2X;
};

// The order inside each list counts too: expectFace wants the child indices to rise along it, so
// swapping two entries fails even when their places are right.
const Face kFaces[] = {
    {0,
     2503,
     {{fp::kResMod, {20, 191}},
      {fp::kKeyboardSelect, {76, 226}},
      {fp::kSequencerSelect, {95, 226}},
      {fp::kResonance, {2, 97}},
      {fp::kGain, {47, 158}},
      {fp::kType, {36, 41}},
      {fp::kFrequency, {59, 97}}},
     54},
    {1,
     2500,
     {{fp::kFreqMod1, {20, 191}},
      {fp::kKeyboardSelect, {76, 226}},
      {fp::kSequencerSelect, {95, 226}},
      {fp::kResonance, {70, 103}},
      {fp::kFrequency, {30, 43}}},
     49},
    {2,
     2501,
     {{fp::kFreqMod1, {20, 191}},
      {fp::kKeyboardSelect, {76, 226}},
      {fp::kSequencerSelect, {95, 226}},
      {fp::kFrequency, {29, 43}}},
     49},
    {3,
     2502,
     {{fp::kResMod, {20, 191}},
      {fp::kKeyboardSelect, {76, 226}},
      {fp::kSequencerSelect, {95, 226}},
      {fp::kResonance, {2, 97}},
      {fp::kType, {36, 41}},
      {fp::kFrequency, {59, 97}}},
     54},
};

// These four stay children of the panel whatever the type value is, even one that fits no face.
constexpr fp::Part kEveryFace[] = {fp::kInput, fp::kOutput, fp::kFreqMod2, fp::kFreqMod3};

class FilterPanelTest : public OwnManagerRig {
protected:
    // The rig comes first, because the panel is built on the rig's interface.
    void SetUp() override {
        OwnManagerRig::SetUp();
        makePanel();
    }
    // The panel was given a pointer to the interface, so it goes before the rig is taken down.
    void TearDown() override {
        panel.reset();
        OwnManagerRig::TearDown();
    }
    // The explicit reset destroys the old panel before the new one is built. The assignment alone
    // would construct the new panel while the old one still lived on the same interface.
    void makePanel(int filter = 0) {
        panel.reset();
        panel = std::make_unique<ZormFilterPanel>(&interface(), fp::kNames[filter], nullptr, filter);
    }
    // Hands out a control whether or not the present face has it as a child, which lets the tests
    // ask about hidden parts.
    AComponent* part(fp::Part p) const { return panel->control(p); }
    // Gives -1 for a control that is not a child. expectFace relies on this: its running index
    // starts at -1, so a missing part fails the "greater than" check.
    int childIndex(const AComponent* c) const {
        for (int i = 0; i < panel->childCount(); ++i)
            if (panel->childAt(i) == c) return i;
        return -1;
    }
    // The point (50, 12) lies inside the title band. Press and release are both sent, as in a
    // whole click.
    void clickTitle() {
        panel->mouseDown(50, 12, 1);
        panel->mouseUp(50, 12, 1);
    }
    // An input's parameter holds the id of the output plugged into it, so 94.0 reads back as
    // connected output 94. A failed ASSERT here leaves only this helper; the calling test goes on.
    void plugBoth() {
        interface().setParameter(kFreqMod1Cable, 94.0f);
        interface().setParameter(kResModCable, 95.0f);
        ASSERT_EQ(interface().connectedOutputOf(kFreqMod1Cable), 94);
        ASSERT_EQ(interface().connectedOutputOf(kResModCable), 95);
    }

    // Checks a face from both sides: what it must have, in order and in place, and what it must
    // not have. A control left over from the previous face is therefore caught as well as a
    // missing one.
    void expectFace(const Face& face) {
        SCOPED_TRACE(face.layout);
        EXPECT_EQ(panel->getLayout(), face.layout);
        EXPECT_EQ(panel->getBackgroundId(), face.background);
        for (fp::Part p : kEveryFace) EXPECT_TRUE(panel->contains(part(p))) << "part " << int(p);
        int previous = -1;
        std::vector<fp::Part> faceParts;
        for (const auto& [p, at] : face.shown) {
            faceParts.push_back(p);
            const int index = childIndex(part(p));
            EXPECT_GT(index, previous) << "part " << int(p) << " in its face's order";
            previous = index;
            EXPECT_EQ(part(p)->getX(), at[0]) << "part " << int(p);
            EXPECT_EQ(part(p)->getY(), at[1]) << "part " << int(p);
        }
        // These eight come and go with the face. Together with kEveryFace they are the parts a
        // face is checked for, so a new part needs an entry in one of the two lists.
        for (fp::Part p : {fp::kFreqMod1, fp::kResMod, fp::kKeyboardSelect, fp::kSequencerSelect,
                           fp::kFrequency, fp::kResonance, fp::kGain, fp::kType}) {
            const bool inFace = std::find(faceParts.begin(), faceParts.end(), p) != faceParts.end();
            EXPECT_EQ(panel->contains(part(p)), inFace) << "part " << int(p);
        }
        EXPECT_EQ(part(fp::kFreqMod2)->getX(), face.freqMod2X);
        EXPECT_EQ(part(fp::kFreqMod2)->getY(), 191);
    }

    std::unique_ptr<ZormFilterPanel> panel;
};

// The cases sit close to the borders: 0.16 gives 0.98 and so face 0, 0.17 gives 1.01 and so face
// 1, 0.83 gives 2.99 and 0.84 gives 3.02. One panel runs through them all, so each face is also
// checked on what the one before left behind.
TEST_F(FilterPanelTest, TheTypeValuePicksTheFace) {
    struct Case {
        float value;
        int layout;
    };
    // value x 3 + 0.5, truncated.
    const Case cases[] = {{0.5f, 2},  {0.49f, 1}, {1.0f, 3},  {0.0f, 0}, {0.16f, 0},
                          {0.17f, 1}, {0.83f, 2}, {0.84f, 3}, {0.5f, 2}, {0.0f, 0}};
    for (const Case& c : cases) {
        interface().setParameter(kSelect, c.value);
        expectFace(kFaces[c.layout]);
    }
}

TEST_F(FilterPanelTest, EachFaceSetsItsKnobsStylesAndTheResonanceName) {
    struct Case {
        float value;
        int resonanceBitmapFrames;
        int typeFrames;
        bool typeStepsOnClick;
    };
    // Multimode: big resonance knob, seven types; low-pass: the smaller
    // resonance knob; high-pass keeps the styles; coupler: two types that a
    // click steps.
    const Case cases[] = {{0.0f, 64, 7, false}, {1.0f / 3.0f, 64, 7, false}, {1.0f, 64, 2, true}};
    // The order of the cases matters. The low-pass face has no type knob, so the second case finds
    // the seven frames that the multimode face set just before.
    for (const Case& c : cases) {
        interface().setParameter(kSelect, c.value);
        auto* type = static_cast<AKnob*>(part(fp::kType));
        EXPECT_EQ(type->getStyle()->frames, c.typeFrames) << c.value;
        EXPECT_EQ(type->getStyle()->clickStep, c.typeStepsOnClick) << c.value;
    }
    // Fetched once and read after each change of face: the knob object stays the same and only its
    // style is exchanged.
    auto* resonance = static_cast<AKnob*>(part(fp::kResonance));
    interface().setParameter(kSelect, 0.0f);
    EXPECT_EQ(resonance->getStyle()->width, 54) << "multimode: the big knob";
    interface().setParameter(kSelect, 1.0f / 3.0f);
    EXPECT_EQ(resonance->getStyle()->width, 44) << "low-pass: the smaller knob";
    EXPECT_STREQ(resonance->getName(), "Filter Resonance");
    interface().setParameter(kSelect, 1.0f);
    EXPECT_EQ(resonance->getStyle()->width, 54);
    EXPECT_STREQ(resonance->getName(), "Filter Resonance") << "the coupler keeps the name";
    // Both type faces drive one parameter.
    EXPECT_EQ(static_cast<AKnob*>(part(fp::kType))->getEditedId(), param::TYPE_FILTRE1);
}

TEST_F(FilterPanelTest, AValueOutsideTheFourTypesShowsOnlyTheCommonControls) {
    // The plug-in holds the value to 0..1 (the last and the first type) before it tells the panel.
    interface().setParameter(kSelect, 2.0f);
    // The value 2 arrives as 1 and -0.5 as 0, so the panel ends on the coupler and the multimode
    // face, not on an empty one.
    EXPECT_EQ(panel->getLayout(), fp::layoutFor(1.0f));
    interface().setParameter(kSelect, -0.5f);
    EXPECT_EQ(panel->getLayout(), fp::layoutFor(0.0f));
    // A value that reaches the panel from elsewhere.
    for (float value : {7.0f / 6.0f, 2.0f, -0.5f}) {
        // Each round starts from a full face, so the empty panel has to come from the value under
        // test and not from the round before. By value x 3 + 0.5, 7/6 gives 4, the first number
        // past the four faces; 2 gives 6 and -0.5 gives -1.
        interface().setParameter(kSelect, 0.0f);
        panel->parameterChanged(kSelect, value);
        SCOPED_TRACE(value);
        EXPECT_EQ(panel->getBackgroundId(), 0);
        for (fp::Part p : kEveryFace) EXPECT_TRUE(panel->contains(part(p)));
        for (fp::Part p : {fp::kFreqMod1, fp::kResMod, fp::kKeyboardSelect, fp::kSequencerSelect,
                           fp::kFrequency, fp::kResonance, fp::kGain, fp::kType})
            EXPECT_FALSE(panel->contains(part(p))) << int(p);
        // The same x as on the multimode face that the round started from.
        EXPECT_EQ(part(fp::kFreqMod2)->getX(), 54);
    }
}

// Starting at the last type makes the first click test the wrap from 3 to 0; the other three step
// upwards.
TEST_F(FilterPanelTest, TitleClicksCycleTheTypesFromTheCoupler) {
    interface().setParameter(kSelect, 1.0f);
    ASSERT_EQ(panel->getLayout(), 3);
    for (int expected : {0, 1, 2, 3}) {
        clickTitle();
        EXPECT_EQ(panel->getLayout(), expected);
        // The click also writes the type back to the parameter, as layout / 3: face 1 is stored as
        // about 0.3333. Thirds are not exact in a float, hence the tolerance.
        EXPECT_NEAR(interface().getParameter(kSelect), static_cast<float>(expected) / 3.0f, 1e-6f);
        expectFace(kFaces[expected]);
    }
}

// What counts is the face clicked into, not the one left. Going from low-pass to high-pass, both
// show the frequency input, yet the resonance input's cable, hidden already before the click, is
// removed too.
TEST_F(FilterPanelTest, AClickIntoAFaceRemovesTheCableOfTheInputItHides) {
    struct Case {
        float from;
        int to;
        int removed;
        int kept;
        fp::Part shown;
    };
    const Case cases[] = {
        {1.0f, 0, kFreqMod1Cable, kResModCable, fp::kResMod},
        {0.0f, 1, kResModCable, kFreqMod1Cable, fp::kFreqMod1},
        {1.0f / 3.0f, 2, kResModCable, kFreqMod1Cable, fp::kFreqMod1},
        {2.0f / 3.0f, 3, kFreqMod1Cable, kResModCable, fp::kResMod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        interface().setParameter(kSelect, c.from);
        // Plugged anew in each round, since the click of the round before took one cable away. It
        // follows the change of type, which comes by the parameter and leaves cables alone.
        plugBoth();
        clickTitle();
        EXPECT_EQ(panel->getLayout(), c.to);
        EXPECT_EQ(interface().connectedOutputOf(c.removed), -1);
        EXPECT_NE(interface().connectedOutputOf(c.kept), -1);
        EXPECT_TRUE(panel->contains(part(c.shown)));
        // Whichever input is shown, it stands at the shared place.
        EXPECT_EQ(part(c.shown)->getX(), 20);
    }
}

// Two conditions must both hold for the pair: the jacks are switched visible and the face has the
// input. The value 2 fits no face, so neither input shows there even with the jacks visible.
TEST_F(FilterPanelTest, TheInputAFaceHidesTakesNoClickAndLeavesTheMenus) {
    struct Case {
        float value;
        bool jacksVisible;
        bool freqMod1, resMod;
    };
    const Case cases[] = {{0.0f, true, false, true},         {1.0f / 3.0f, true, true, false},
                          {1.0f, true, false, true},         {2.0f, true, false, false},
                          {0.0f, false, false, false},       {2.0f / 3.0f, true, true, false},
                          {2.0f / 3.0f, false, false, false}};
    for (const Case& c : cases) {
        // Straight to the panel: the plug-in would hold 2 to the last type.
        panel->parameterChanged(kSelect, c.value);
        // Set after the type, so the sixth case changes the face while the jacks are still hidden
        // and then shows them: only the new face's input may come back.
        panel->setJacksVisible(c.jacksVisible);
        SCOPED_TRACE(testing::Message() << c.value << (c.jacksVisible ? " shown" : " hidden"));
        EXPECT_EQ(part(fp::kFreqMod1)->isShown(), c.freqMod1);
        EXPECT_EQ(part(fp::kFreqMod1)->isActive(), c.freqMod1);
        EXPECT_EQ(part(fp::kResMod)->isShown(), c.resMod);
        EXPECT_EQ(part(fp::kResMod)->isActive(), c.resMod);
        // The common jacks follow the visible switch alone, whatever the face.
        for (fp::Part p : kEveryFace) EXPECT_EQ(part(p)->isShown(), c.jacksVisible) << int(p);
    }
}

TEST_F(FilterPanelTest, ATypeFromTheParameterRoadChangesTheFaceButNoCable) {
    const float values[] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 0.0f, 2.0f / 3.0f};
    // Plugged once, before the loop: both cables have to outlast all six changes, including the
    // jumps from 1 to 0 and from 0 to 2/3 that no title click makes.
    plugBoth();
    for (float value : values) {
        // The host's automation and the plug-in's own changes.
        plugin->setParameter(kSelect, value);
        EXPECT_EQ(panel->getLayout(), fp::layoutFor(value));
        EXPECT_EQ(interface().connectedOutputOf(kFreqMod1Cable), 94) << value;
        EXPECT_EQ(interface().connectedOutputOf(kResModCable), 95) << value;
    }
}

TEST_F(FilterPanelTest, ATypeChangedOnAnotherThreadReachesTheFaceAtTheNextIdle) {
    interface().setParameter(kSelect, 0.0f);
    std::thread other([this] { plugin->setParameter(kSelect, 1.0f); });
    // Joining first means the change is certainly made when the layout is read, so a face still at
    // 0 shows a delivery that waits, not a thread that has yet to run.
    other.join();
    EXPECT_EQ(panel->getLayout(), 0) << "the child list waits for the GUI thread";
    idle();
    EXPECT_EQ(panel->getLayout(), 3);
    expectFace(kFaces[3]);
}

TEST_F(FilterPanelTest, TheLabelRowAndTheTitleBandAreHoverZones) {
    struct Case {
        int x, y;
        bool label, title;
    };
    // Neighbouring points pin the edges: x 41 is outside the label and 42 inside, x 101 is inside
    // the title band and 102 outside.
    const Case cases[] = {{50, 5, true, false},    {42, 3, true, false},  {41, 5, false, false},
                          {50, 12, false, true},   {11, 9, false, true},  {101, 17, false, true},
                          {102, 12, false, false}, {50, 30, false, false}};
    for (const Case& c : cases) {
        panel->mouseMoved(c.x, c.y);
        EXPECT_EQ(panel->isHoverLabel(), c.label) << c.x << "," << c.y;
        EXPECT_EQ(panel->isHoverTitle(), c.title) << c.x << "," << c.y;
    }
    // Hovers the title first, so that leaving has a flag to clear.
    panel->mouseMoved(50, 12);
    panel->mouseExited();
    EXPECT_FALSE(panel->isHoverTitle());
    EXPECT_FALSE(panel->isHoverLabel());
}

TEST_F(FilterPanelTest, EachFilterDrivesItsOwnParametersAndJacks) {
    struct Case {
        int filter;
        int select;
        int input;
        int output;
        int frequency;
    };
    // The ids run in even steps from filter to filter: 4 for the type, 5 for the input, 1 for the
    // output and 7 for the frequency.
    const Case cases[] = {{0, 453, 577, 45, 40}, {1, 457, 582, 46, 47}, {2, 461, 587, 47, 54}};
    for (const Case& c : cases) {
        makePanel(c.filter);
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(static_cast<ACable*>(part(fp::kInput))->getId(), c.input);
        EXPECT_EQ(static_cast<ACable*>(part(fp::kOutput))->getId(), c.output);
        EXPECT_EQ(static_cast<AKnob*>(part(fp::kFrequency))->getEditedId(), c.frequency);
        EXPECT_EQ(static_cast<ACable*>(part(fp::kInput))->getModuleName(), fp::kNames[c.filter]);
        // Sent to this filter's own type id, so a panel listening to another filter's id would
        // keep its old face.
        interface().setParameter(c.select, 1.0f / 3.0f);
        EXPECT_EQ(panel->getLayout(), 1);
        interface().setParameter(c.select, 1.0f);
        EXPECT_EQ(panel->getLayout(), 3);
    }
}

TEST_F(FilterPanelTest, EachFaceDrawsItsBackgroundWithTheFilterHeaderOverIt) {
    using test::pixelAt;
    const juce::Image& header = getBitmap(2600)->image();
    for (const Face& face : kFaces) {
        // Layout / 3 lands in the middle of a face's range: 2/3 x 3 + 0.5 is 2.5, so float
        // rounding cannot tip it into a neighbour.
        interface().setParameter(kSelect, static_cast<float>(face.layout) / 3.0f);
        COffscreenContext context(nullptr, 115, 237);
        panel->drawBackground(&context, CRect(0, 0, 115, 237), CPoint(0, 0), 255);
        const juce::Image& background = getBitmap(face.background)->image();
        // Counted and checked once per face; a check for each of the 27255 pixels would flood the
        // log on a failure.
        int mismatches = 0;
        for (int y = 0; y < 237; ++y) {
            for (int x = 0; x < 115; ++x) {
                // The header covers 33 by 5 pixels from (41, 3). Inside it the expected colour
                // comes from the header bitmap, shifted back by that corner.
                const bool inHeader = x >= 41 && x < 74 && y >= 3 && y < 8;
                const CColor expected = inHeader ? pixelAt(header, x - 41, y - 3) : pixelAt(background, x, y);
                mismatches += pixelAt(context.getImage(), x, y) == expected ? 0 : 1;
            }
        }
        EXPECT_EQ(mismatches, 0) << face.layout;
    }
}

TEST_F(FilterPanelTest, HoverFramesAreDrawnAroundTheLabelAndTheTitleBand) {
    using test::countPixels;
    using test::pixelAt;
    const CColor white{255, 255, 255, 255};
    // The whole panel is drawn whatever the area asked for.
    auto drawn = [this] {
        // A fresh picture for each call, so no frame from an earlier drawing can remain in it.
        auto context = std::make_unique<COffscreenContext>(nullptr, 115, 237);
        panel->drawRect(context.get(), 0, 0, CRect(0, 0, 10, 10));
        return context;
    };
    // Taken before the mouse moves: the picture without frames that every hovered one is compared
    // with.
    const auto plain = drawn();
    struct Frame {
        // Left, top, right and bottom, right and bottom excluded.
        int l, t, r, b;
        // Right and bottom are excluded, so the frame {41, 2, 75, 10} has its lines at x 41 and 74
        // and at y 2 and 9.
        bool edge(int x, int y) const {
            const bool inside = x >= l && x < r && y >= t && y < b;
            return inside && (x == l || x == r - 1 || y == t || y == b - 1);
        }
    };
    struct Case {
        int x, y;
        // The panel's hover frame, and the highlight cadre under the mouse.
        Frame hover, cadre;
    };
    // One frame round each print: the panel's and the cadre's coincide.
    const Case cases[] = {{50, 5, {41, 2, 75, 10}, {41, 2, 75, 10}},
                          {50, 12, {2, 9, 114, 18}, {2, 9, 114, 18}}};
    for (const Case& c : cases) {
        panel->mouseMoved(c.x, c.y);
        const auto hovered = drawn();
        int wrong = 0;
        int overPrint = 0;
        for (int y = 0; y < 237; ++y) {
            for (int x = 0; x < 115; ++x) {
                const bool edge = c.hover.edge(x, y) || c.cadre.edge(x, y);
                const CColor under = pixelAt(plain->getImage(), x, y);
                // Off the frame the picture must equal the plain one, so a missing line and a
                // stray pixel both count as wrong.
                const CColor expected = edge ? white : under;
                wrong += pixelAt(hovered->getImage(), x, y) == expected ? 0 : 1;
                // The print (the title, the FILTER label) is yellow.
                if (edge && under.red > 200 && under.green > 180 && under.blue < 80) ++overPrint;
            }
        }
        EXPECT_EQ(wrong, 0) << c.x << "," << c.y;
        EXPECT_EQ(overPrint, 0) << c.x << "," << c.y << ": the frame runs through the print";
        // Clears the hover, so the next case and the last check start without a frame.
        panel->mouseExited();
    }
    EXPECT_EQ(countPixels(drawn()->getImage(), CRect(0, 0, 115, 237), white),
              countPixels(plain->getImage(), CRect(0, 0, 115, 237), white))
        << "no frame once the mouse left";
}

// The plug-in's state with the editor open (filter panels showing) and
// closed must be the same after one preset load.
class FilterPresetTest : public EditorRig {
protected:
    void SetUp() override {
        EditorRig::SetUp();
        create();
    }
    // Copies the bytes out at once, because the pointer leads to memory the plug-in keeps and a
    // later call may replace. True asks for the current preset, false for the whole bank.
    std::vector<char> chunk(bool isPreset) {
        void* data = nullptr;
        const VstInt32 size = plugin->getChunk(&data, isPreset);
        const char* bytes = static_cast<const char*>(data);
        return {bytes, bytes + size};
    }
    // Every filter in the low-pass face with both shared-place inputs plugged.
    void startingPatch() {
        // The parameter helpers number the filters from 1, while the panels number them from 0.
        for (int f = 1; f <= 3; ++f) {
            plugin->setParameter(param::SELECT_FILTRE(f), 1.0f / 3.0f);
            plugin->setParameter(param::IN_FM1_FILTRE(f), 94.0f);
            plugin->setParameter(param::IN_RM1_FILTRE(f), 95.0f);
        }
    }
};

TEST_F(FilterPresetTest, LoadingAPresetThatChangesFilterTypesKeepsItsCablesWithTheEditorOpen) {
    // The preset: filter 1 multimode, 2 coupler, 3 high-pass, each with both
    // inputs plugged, also the one its face hides.
    startingPatch();
    const float types[] = {0.0f, 1.0f, 2.0f / 3.0f};
    for (int f = 1; f <= 3; ++f) {
        plugin->setParameter(param::SELECT_FILTRE(f), types[f - 1]);
        // Outputs 97 to 99 here and 101 to 103 below differ between filters and from the starting
        // 94 and 95, so a cable that was lost, swapped or never loaded shows up.
        plugin->setParameter(param::IN_FM1_FILTRE(f), 96.0f + static_cast<float>(f));
        plugin->setParameter(param::IN_RM1_FILTRE(f), 100.0f + static_cast<float>(f));
    }
    const std::vector<char> preset = chunk(true);

    std::vector<char> closed;
    {
        startingPatch();
        // setChunk takes a writable pointer. Loading from a copy keeps the preset's bytes the same
        // for both runs.
        std::vector<char> copy = preset;
        plugin->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), true);
        closed = chunk(false);
    }
    std::vector<char> open;
    {
        // Both runs load over the same starting patch, so the editor is the only difference
        // between them.
        startingPatch();
        // Needs the class name in front, because the local vector called open hides the method.
        EditorRig::open();
        std::vector<std::unique_ptr<ZormFilterPanel>> panels;
        for (int f = 0; f < 3; ++f)
            panels.push_back(std::make_unique<ZormFilterPanel>(&interface(), fp::kNames[f], nullptr, f));
        std::vector<char> copy = preset;
        plugin->setChunk(copy.data(), static_cast<VstInt32>(copy.size()), true);
        // Lets pending notifications reach the panels before the state is read, so a cable removed
        // in answer to the new type would already be missing from it.
        idle();
        for (int f = 0; f < 3; ++f) EXPECT_EQ(panels[f]->getLayout(), fp::layoutFor(types[f])) << f;
        // Taken while the panels still live and the window is open, as that is the state to
        // compare.
        open = chunk(false);
        for (int f = 1; f <= 3; ++f) {
            EXPECT_EQ(interface().connectedOutputOf(param::IN_FM1_FILTRE(f)), 96 + f);
            EXPECT_EQ(interface().connectedOutputOf(param::IN_RM1_FILTRE(f)), 100 + f);
        }
        // The panels hold the interface's pointer, so they go before the window closes.
        panels.clear();
        close();
    }
    EXPECT_EQ(open.size(), closed.size());
    // Compared inside EXPECT_TRUE so that a failure prints the message and not both byte arrays.
    EXPECT_TRUE(open == closed) << "the chunk differs with the editor open";
}

}  // namespace
}  // namespace ostinar::test
