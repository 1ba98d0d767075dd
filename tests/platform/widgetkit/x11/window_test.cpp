// An editor of the widget kit opened by the host's effEditOpen on a real X
// window (a virtual X server): an XTest click at a known point reaches its
// button through JUCE's event queue, drained by the editor's idle, and a
// grab of the host window shows what the editor drew. The server's damage
// reports tell which pixels the editor sent: none while nothing changes.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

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
constexpr CRect kCornerRect(170, 95, 190, 112);

// A button that is a plain colour: red-ish while up, green-ish while down.
class ColourButton : public CKickButton {
public:
    ColourButton(CControlListener* listener, const CRect& place = kButtonRect)
        : CKickButton(place, listener, 7, 0, nullptr) {}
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
        background->addView(button = new ColourButton(this));
        background->addView(corner = new ColourButton(nullptr, kCornerRect));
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
    ColourButton* button = nullptr;
    ColourButton* corner = nullptr;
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

    // Idles the editor until `done` holds or `limit` passes. The default is a
    // loaded machine's limit, far past what a quiet one takes: a wait for an
    // event ends with it.
    bool idleUntil(const std::function<bool()>& done,
                   std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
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

    // The editor's own window: the one child of the host's.
    Window editorWindow() {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, host, &root, &parent, &children, &count)) return 0;
        const Window child = count == 1 ? children[0] : 0;
        if (children) XFree(children);
        return child;
    }

    // The rectangles the server reported drawn into the watched window since
    // the last call.
    std::vector<CRect> damageSince(int damageEvent) {
        XSync(display, False);
        std::vector<CRect> areas;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damageEvent + XDamageNotify) continue;
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
            areas.push_back(CRect(d.area.x, d.area.y, d.area.x + d.area.width, d.area.y + d.area.height));
        }
        return areas;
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
    idleUntil([] { return false; }, std::chrono::seconds(2));
    EXPECT_EQ(effect->editor->presses, 1);

    dispatch(effEditClose);
    EXPECT_TRUE(idleUntil([&] { return !(hostPixel(cx, cy) == kPanelColour); }))
        << "the editor's window stayed after close";
}

TEST_F(X11Window, AnUntouchedEditorSendsNoPixelsAndTwoDistantChangesSendOnlyTheirOwn) {
    int damageEvent = 0;
    int damageError = 0;
    ASSERT_TRUE(XDamageQueryExtension(display, &damageEvent, &damageError)) << "no damage extension";
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(static_cast<uintptr_t>(host))), 1);
    const int cx = (kButtonRect.left + kButtonRect.right) / 2;
    const int cy = (kButtonRect.top + kButtonRect.bottom) / 2;
    ASSERT_TRUE(idleUntil([&] { return hostPixel(cx, cy) == kPanelColour; }));
    const Window shown = editorWindow();
    ASSERT_NE(shown, 0u);
    const Damage damage = XDamageCreate(display, shown, XDamageReportRawRectangles);
    const auto idleAWhile = [&] {
        for (int i = 0; i < 30; ++i) {
            dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    // What the opening still sends settles first.
    idleAWhile();
    damageSince(damageEvent);
    idleAWhile();
    for (const CRect& r : damageSince(damageEvent))
        ADD_FAILURE() << "idles with nothing changed sent " << r.left << "," << r.top << " " << r.width()
                      << "x" << r.height();

    TestEditor& editor = *effect->editor;
    for (ColourButton* b : {editor.button, editor.corner}) {
        b->setValue(1.0f);
        b->setDirty(true);
    }
    ASSERT_TRUE(idleUntil(
        [&] { return hostPixel(cx, cy) == kPressedColour && hostPixel(180, 100) == kPressedColour; }));
    const std::vector<CRect> sent = damageSince(damageEvent);
    ASSERT_FALSE(sent.empty());
    bool buttonSent = false;
    bool cornerSent = false;
    for (const CRect& r : sent) {
        const bool inButton = CRect(r).bound(kButtonRect) == r;
        const bool inCorner = CRect(r).bound(kCornerRect) == r;
        EXPECT_TRUE(inButton || inCorner) << r.left << "," << r.top << " " << r.width() << "x" << r.height()
                                          << " reaches past the two changed views";
        buttonSent = buttonSent || inButton;
        cornerSent = cornerSent || inCorner;
    }
    EXPECT_TRUE(buttonSent);
    EXPECT_TRUE(cornerSent);
    XDamageDestroy(display, damage);
    dispatch(effEditClose);
}

}  // namespace
}  // namespace ostinar
