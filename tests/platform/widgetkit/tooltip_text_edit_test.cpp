// Tooltips appear after the pointer rested on a view for the delay and go
// with a move, a click or the view; a text edit takes the focus when
// clicked and tells its listener the committed text.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/text_edit.h"
#include "platform/widgetkit/tooltip_support.h"

namespace ostinar {
namespace {

constexpr int kDelayMs = 40;

void setTip(CView* view, const char* text) {
    view->setAttribute(kCViewTooltipAttribute, static_cast<long>(std::strlen(text) + 1), text);
}

void rest() { std::this_thread::sleep_for(std::chrono::milliseconds(kDelayMs + 20)); }

class TooltipTest : public ::testing::Test {
protected:
    TooltipTest() {
        frame->addView(save);
        frame->addView(plain);
        setTip(save, "Save preset");
    }
    ~TooltipTest() override {
        tips->forget();
        frame->forget();
    }
    CFrame* frame = new CFrame(CRect(0, 0, 200, 50), nullptr, nullptr);
    CTooltipSupport* tips = new CTooltipSupport(frame, kDelayMs);
    CView* save = new CView(CRect(0, 0, 30, 20));
    CView* plain = new CView(CRect(100, 0, 130, 20));
};

TEST_F(TooltipTest, ShowsAfterTheDelayOnly) {
    CPoint p(5, 5);
    frame->onMouseMoved(p, 0);
    frame->idle();
    EXPECT_EQ(tips->getShownText(), "");
    rest();
    frame->idle();
    EXPECT_EQ(tips->getShownText(), "Save preset");
}

TEST_F(TooltipTest, MoveToAnotherViewClickAndRemovalHideIt) {
    CPoint p(5, 5);
    frame->onMouseMoved(p, 0);
    rest();
    frame->idle();
    CPoint other(110, 5);
    frame->onMouseMoved(other, 0);
    EXPECT_EQ(tips->getShownText(), "");
    rest();
    frame->idle();
    EXPECT_EQ(tips->getShownText(), "");  // that view has no tip

    frame->onMouseMoved(p, 0);
    rest();
    frame->idle();
    frame->onMouseDown(p, kLButton);
    EXPECT_EQ(tips->getShownText(), "");
    frame->onMouseUp(p, 0);

    rest();
    frame->idle();
    EXPECT_EQ(tips->getShownText(), "Save preset");
    frame->removeView(save);
    EXPECT_EQ(tips->getShownText(), "");
    rest();
    frame->idle();  // the view went: nothing shows, nothing is touched
    EXPECT_EQ(tips->getShownText(), "");
}

TEST_F(TooltipTest, TooltipTextIsCutAtItsGivenSize) {
    EXPECT_TRUE(save->setAttribute(kCViewTooltipAttribute, 4, "Saveeee"));
    EXPECT_EQ(save->getTooltipText(), "Save");
    EXPECT_FALSE(save->setAttribute(kCViewTooltipAttribute, 4, nullptr));
}

struct TextRecorder : CControlListener {
    std::string last;
    int calls = 0;
    void valueChanged(CControl* control) override {
        last = static_cast<CTextEdit*>(control)->getText();
        ++calls;
    }
};

TEST(TextEdit, ClickTakesTheFocusAndCommitTellsTheListener) {
    TextRecorder recorder;
    auto* frame = new CFrame(CRect(0, 0, 200, 30), nullptr, nullptr);
    auto* edit = new CTextEdit(CRect(87, 3, 180, 20), &recorder, 20, "Init");
    frame->addView(edit);
    CPoint p(100, 10);
    frame->onMouseDown(p, kLButton);
    EXPECT_TRUE(edit->isEditing());
    EXPECT_EQ(frame->getFocusView(), edit);
    edit->commitText("Brass");
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(frame->getFocusView(), nullptr);
    EXPECT_EQ(recorder.last, "Brass");
    EXPECT_EQ(recorder.calls, 1);

    // A click elsewhere ends the edit without a new text.
    frame->onMouseDown(p, kLButton);
    CPoint away(10, 10);
    frame->onMouseDown(away, kLButton);
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(recorder.calls, 1);
    frame->forget();
}

}  // namespace
}  // namespace ostinar
