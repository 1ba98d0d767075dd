// The hosted plug-in's editor in the AAX host's window: opened on the
// container's native window, sized to the editor once after each opening,
// idled by the host's timer, resized when the plug-in asks, closed when the
// host takes the window back; and an empty view without a hosted plug-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "tests/plugshell/plugshell_test_support.h"
#include "tests/support/aax_host/fake_view.h"

namespace ostinar::test {
namespace {

constexpr std::uintptr_t kWindow = 0x4a00007;  // an X11 window id
constexpr float kEditorWidth = 400.0f;         // the fixture's rectangle
constexpr float kEditorHeight = 300.0f;

MATCHER_P2(IsPoint, vert, horz, "") { return arg.vert == vert && arg.horz == horz; }

class FixtureEditorTest : public PlugshellTest {
protected:
    FixtureEditorTest() : fixture_(OWN_FIXTURE_SO) {
        tree_.placeOstinar(OWN_FIXTURE_SO);
        std::memset(static_cast<void*>(&probe()), 0, sizeof(FixtureProbe));
    }
    FixtureProbe& probe() { return fixture_.probe(); }
    FixtureHandle fixture_;
};

TEST_F(FixtureEditorTest, OpensOnTheContainersWindowAndSizesItOnceAfterEachOpening) {
    FakeAaxInstance& instance = tree_.newInstance();
    std::unique_ptr<AAX_CEffectGUI> gui = host().createGui(instance);
    ASSERT_NE(gui, nullptr);
    FakeViewContainer container(kWindow);
    // Before the window exists the timer reaches nothing.
    EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(probe().editorIdles, 0);

    ASSERT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    EXPECT_EQ(probe().editorOpens, 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(probe().editorParent), kWindow);

    AAX_Point size{1.0f, 2.0f};
    EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_THAT(size, IsPoint(kEditorHeight, kEditorWidth));

    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(probe().editorIdles, 3);
    EXPECT_THAT(container.sizes, ::testing::ElementsAre(IsPoint(kEditorHeight, kEditorWidth)));

    // Closed when the host takes the window back; the timer then only idles
    // nothing, and the next opening sizes the new window again.
    ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(probe().editorCloses, 1);
    FakeViewContainer second(kWindow + 1);
    gui->SetViewContainer(&second);
    EXPECT_EQ(probe().editorOpens, 2);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(probe().editorParent), kWindow + 1);
    gui->TimerWakeup();
    gui->TimerWakeup();
    EXPECT_THAT(second.sizes, ::testing::ElementsAre(IsPoint(kEditorHeight, kEditorWidth)));
    EXPECT_EQ(container.sizes.size(), 1u);
    gui->SetViewContainer(nullptr);
    gui.reset();
    EXPECT_EQ(probe().editorCloses, 2);
}

TEST_F(FixtureEditorTest, ThePlugInsResizeRequestsReachTheOpenWindowOnly) {
    FakeAaxInstance& instance = tree_.newInstance();
    std::unique_ptr<AAX_CEffectGUI> gui = host().createGui(instance);
    FakeViewContainer container(kWindow);
    // No window yet: answered, nothing sized.
    EXPECT_EQ(fixture_.askHost(audioMasterSizeWindow, 500, 350), 1);
    gui->SetViewContainer(&container);
    gui->TimerWakeup();
    container.sizes.clear();
    struct Case {
        VstInt32 width;
        VstIntPtr height;
        bool sized;
    };
    for (const Case& c :
         {Case{500, 350, true}, Case{0, 350, false}, Case{500, 0, false}, Case{-5, 40, false}}) {
        SCOPED_TRACE(c.width);
        container.sizes.clear();
        EXPECT_EQ(fixture_.askHost(audioMasterSizeWindow, c.width, c.height), 1);
        if (c.sized)
            EXPECT_THAT(container.sizes, ::testing::ElementsAre(IsPoint(float(c.height), float(c.width))));
        else
            EXPECT_TRUE(container.sizes.empty());
    }
    gui->SetViewContainer(nullptr);
    container.sizes.clear();
    EXPECT_EQ(fixture_.askHost(audioMasterSizeWindow, 500, 350), 1);
    EXPECT_TRUE(container.sizes.empty());
}

TEST_F(PlugshellTest, WithoutAHostedPlugInTheViewStaysEmpty) {
    tree_.placeOstinar(FOREIGN_FIXTURE_SO);
    FixtureHandle fixture(FOREIGN_FIXTURE_SO);
    const int opensBefore = fixture.probe().editorOpens;
    FakeAaxInstance& instance = tree_.newInstance();
    ASSERT_EQ(instance.parameters().size(), 1u) << "the plug-in was refused";
    std::unique_ptr<AAX_CEffectGUI> gui = host().createGui(instance);
    FakeViewContainer container(kWindow);
    EXPECT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    AAX_Point size{12.0f, 34.0f};
    EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_THAT(size, IsPoint(12.0f, 34.0f));
    EXPECT_EQ(gui->TimerWakeup(), AAX_SUCCESS);
    EXPECT_TRUE(container.sizes.empty());
    EXPECT_EQ(fixture.probe().editorOpens, opensBefore);
    EXPECT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
}

}  // namespace
}  // namespace ostinar::test
