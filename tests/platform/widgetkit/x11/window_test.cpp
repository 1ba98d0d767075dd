// An editor of the widget kit opened by the host's effEditOpen on a real X
// window (a virtual X server): an XTest click at a known point reaches its
// button through JUCE's event queue, drained by the editor's idle, and a
// grab of the host window shows what the editor drew.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/vst2/audio_effect_x.h"
#include "platform/widgetkit/buttons.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/gui_editor.h"
#include "platform/widgetkit/gui_thread.h"

namespace ostinar {
namespace {

constexpr CColor kPanelColour{200, 40, 60, 255};
constexpr CColor kPressedColour{40, 200, 60, 255};
constexpr CRect kButtonRect(20, 30, 80, 70);

// A button that is a plain colour: red-ish while up, green-ish while down.
class ColourButton : public CKickButton {
public:
    ColourButton(CControlListener* listener) : CKickButton(kButtonRect, listener, 7, 0, nullptr) {}
    void draw(CDrawContext* context) override {
        context->setFillColor(getValue() >= 0.5f ? kPressedColour : kPanelColour);
        context->fillRect(getViewSize());
    }
};

class TestEditor : public AEffGUIEditor, public CControlListener {
public:
    explicit TestEditor(AudioEffect* effect) : AEffGUIEditor(effect) {
        rect.right = 200;
        rect.bottom = 120;
    }
    bool open(void* parent) override {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 200, 120), parent, this);
        auto* background = new CViewContainer(CRect(0, 0, 200, 120), frame);
        background->setBackgroundColor(CColor{20, 20, 20, 255});
        frame->addView(background);
        background->addView(new ColourButton(this));
        return true;
    }
    void close() override {
        if (frame) frame->forget();
        frame = nullptr;
        AEffGUIEditor::close();
    }
    void valueChanged(CControl* control) override { (control->getValue() >= 0.5f ? presses : releases)++; }
    int presses = 0;
    int releases = 0;
};

class TestEffect : public AudioEffectX {
public:
    TestEffect() : AudioEffectX(nullptr, 1, 1) { editor = new TestEditor(this); }
    void processReplacing(float**, float**, VstInt32) override {}
    TestEditor* editor;
};

// Hosts run their own X error handler (their toolkit installs one); Xlib's
// default would end the process at the first error. Without a window
// manager some of the atoms JUCE names do not exist, which a desktop's
// window manager would have created.
int xErrors = 0;
int countXError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

class X11Window : public ::testing::Test {
protected:
    void SetUp() override {
        XSetErrorHandler(countXError);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X server (run under xvfb-run)";
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(display, host);
        XSync(display, False);
        acquireJuceGui();
    }
    void TearDown() override {
        effect.reset();
        releaseJuceGui();
        if (display) {
            XDestroyWindow(display, host);
            XCloseDisplay(display);
        }
    }

    // Idles the editor until `done` holds or two seconds pass.
    bool idleUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            dispatch(effEditIdle);
            XSync(display, False);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr) {
        return effect->dispatcher(opcode, 0, 0, ptr, 0.0f);
    }

    CColor hostPixel(int x, int y) {
        XImage* image = XGetImage(display, host, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<uint8_t>((p >> 16) & 0xff), static_cast<uint8_t>((p >> 8) & 0xff),
                static_cast<uint8_t>(p & 0xff), 255};
    }

    void click(int x, int y, bool down) {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
    }

    Display* display = nullptr;
    Window host = 0;
    std::unique_ptr<TestEffect> effect = std::make_unique<TestEffect>();
};

TEST_F(X11Window, EditorOnAHostWindowTakesAClickAndShowsItsPixels) {
    ERect* rect = nullptr;
    ASSERT_EQ(dispatch(effEditGetRect, &rect), 1);
    EXPECT_EQ(rect->right, 200);
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(static_cast<uintptr_t>(host))), 1);

    const int cx = (kButtonRect.left + kButtonRect.right) / 2;
    const int cy = (kButtonRect.top + kButtonRect.bottom) / 2;
    ASSERT_TRUE(idleUntil([&] { return hostPixel(cx, cy) == kPanelColour; }))
        << "the editor's pixels never reached the window";
    EXPECT_EQ(hostPixel(150, 100), (CColor{20, 20, 20, 255}));

    click(cx, cy, true);
    ASSERT_TRUE(idleUntil([&] { return effect->editor->presses == 1; })) << "the press never arrived";
    EXPECT_TRUE(idleUntil([&] { return hostPixel(cx, cy) == kPressedColour; }));
    click(cx, cy, false);
    ASSERT_TRUE(idleUntil([&] { return effect->editor->releases == 1; }));
    EXPECT_TRUE(idleUntil([&] { return hostPixel(cx, cy) == kPanelColour; }));

    // A click outside the button reaches nothing.
    click(150, 100, true);
    click(150, 100, false);
    idleUntil([] { return false; });
    EXPECT_EQ(effect->editor->presses, 1);

    dispatch(effEditClose);
    EXPECT_TRUE(idleUntil([&] { return !(hostPixel(cx, cy) == kPanelColour); }))
        << "the editor's window stayed after close";
}

}  // namespace
}  // namespace ostinar
