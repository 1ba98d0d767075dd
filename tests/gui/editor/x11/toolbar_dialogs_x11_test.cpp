// The toolbar's name fields and alert boxes on a real X window of a virtual
// X server, typed and looked at as a user would: a name typed with an
// underscore shows its underscore while typed and is stored as typed; the
// alerts ("Unable to save", the learn menu's "New configuration name") open
// over the editor's window with their icon inside their outline; the name
// prompt takes the keys as it opens; the file choosers open over the editor.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/editor/zorm_bar.h"
#include "gui/editor/zorm_interface.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/text_edit.h"
#include "presets/file_io.h"
#include "tests/gui/editor/x11/editor_on_x.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace ostinar {
namespace {

using test::EditorOnX;
using test::listed;
using test::xErrors;

// A point of the preset field and of the save and import buttons, toolbar
// coordinates.
constexpr int kPresetFieldX = 358;
constexpr int kPresetFieldY = 11;
constexpr int kSaveX = 18;
constexpr int kSaveY = 12;
constexpr int kImportX = 453;
constexpr int kImportY = 12;

class ToolbarDialogsOnX : public EditorOnX {
protected:
    void writeData() override {
        writeLibrary({{"F1 FACTORY", {{"S", {"A"}}}}, {"U1", {{"S1", {"Init_Saw"}}}}});
    }

    // The system field open over a text edit, when one is.
    juce::TextEditor* openField() {
        juce::Component* window = frame().getCFrame()->getDesktopComponent();
        for (juce::Component* child : window->getChildren())
            if (auto* field = dynamic_cast<juce::TextEditor*>(child); field && field->isShowing())
                return field;
        return nullptr;
    }

    static juce::AlertWindow* shownAlert() {
        return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    }
    // The learn menu's first entry asks the new configuration's name.
    juce::AlertWindow* openNamePrompt() {
        COptionMenu* learnMenu = editor().getToolbar()->getLearnMenu();
        learnMenu->reportChoice(learnMenu, 0);
        return idleUntil([] { return shownAlert() != nullptr; }) ? shownAlert() : nullptr;
    }

    // One key of the keyboard, with shift where the character needs it.
    void type(const std::string& text) {
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        for (const char c : text) {
            const KeySym symbol =
                c == '_' ? XK_underscore : static_cast<KeySym>(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(display, symbol);
            ASSERT_NE(code, 0) << "no key types '" << c << "'";
            const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != symbol;
            if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
            XFlush(display);
            idleFor(20);
        }
    }
    void press(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
    }

    // The editor's window on the screen.
    juce::Rectangle<int> editorOnScreen() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return {x, y, attributes.width, attributes.height};
    }

    // The alert as the server shows it: it lies over the editor's window,
    // nothing is drawn within a few pixels inside its outline (an icon
    // reaching over the outline would be), and its icon shows.
    void expectPlacedAndWhole(juce::AlertWindow& alert) {
        ASSERT_TRUE(idleUntil([&] { return alert.isShowing() && alert.getPeer() != nullptr; }));
        idleFor(200);
        const juce::Rectangle<int> over = editorOnScreen();
        EXPECT_TRUE(over.contains(alert.getScreenBounds()))
            << "the alert at " << alert.getScreenBounds().toString() << " is not over the editor at "
            << over.toString();
        const auto native = reinterpret_cast<Window>(alert.getPeer()->getNativeHandle());
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display, native, &attributes));
        XImage* shown = XGetImage(display, native, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        ASSERT_NE(shown, nullptr);
        const juce::Colour back = alert.findColour(juce::AlertWindow::backgroundColourId);
        auto isBack = [&](int x, int y) {
            const unsigned long p = XGetPixel(shown, x, y);
            return std::abs(static_cast<int>((p >> 16) & 0xff) - back.getRed()) <= 2 &&
                   std::abs(static_cast<int>((p >> 8) & 0xff) - back.getGreen()) <= 2 &&
                   std::abs(static_cast<int>(p & 0xff) - back.getBlue()) <= 2;
        };
        constexpr int kBand = 4;
        long drawnInBand = 0;
        long icon = 0;
        for (int y = 1; y < attributes.height - 1; ++y) {
            for (int x = 1; x < attributes.width - 1; ++x) {
                const bool inBand = x <= kBand || y <= kBand || x >= attributes.width - 1 - kBand ||
                                    y >= attributes.height - 1 - kBand;
                if (inBand && !isBack(x, y)) ++drawnInBand;
                if (x >= 12 && x < 68 && y >= 12 && y < 68 && !isBack(x, y)) ++icon;
            }
        }
        XDestroyImage(shown);
        EXPECT_EQ(drawnInBand, 0) << "pixels drawn against the outline (the icon over the frame)";
        EXPECT_GT(icon, 200) << "the icon does not show beside the text";
    }
};

TEST_F(ToolbarDialogsOnX, ANameTypedWithUnderscoresShowsThemAndIsStoredAsTyped) {
    open();
    editor().getInterface()->selectPreset(1, 0, 0);  // the user bank's preset
    idleFor(200);
    ZormBar& bar = *editor().getToolbar();
    ASSERT_EQ(bar.getField(ZormBar::kPresetField)->getText(), "Init_Saw");
    click(kPresetFieldX, kPresetFieldY);
    ASSERT_TRUE(idleUntil([&] { return openField() != nullptr; })) << "the field did not open";
    juce::TextEditor& field = *openField();
    EXPECT_EQ(field.getText(), "Init_Saw") << "the field shows another name than the stored one";
    const std::string typed = "Warm_Pad_2";
    type(typed);
    ASSERT_TRUE(idleUntil([&] { return field.getText().toStdString() == typed; }))
        << "the field reads \"" << field.getText() << "\"";
    // Each underscore's glyph lies inside the field, whose pixels show it:
    // something darker than the field's ground under the line.
    const juce::Rectangle<int> inside = field.getLocalBounds().reduced(1);
    const juce::Rectangle<int> onWindow = field.getBoundsInParent();
    const juce::Image shown =
        grab(onWindow.getX(), onWindow.getY(), onWindow.getWidth(), onWindow.getHeight());
    ASSERT_TRUE(shown.isValid());
    const juce::Colour ground = shown.getPixelAt(shown.getWidth() - 4, shown.getHeight() / 2);
    for (const int at : {4, 8}) {
        SCOPED_TRACE("the underscore at " + std::to_string(at));
        const juce::Rectangle<int> glyph = field.getTextBounds({at, at + 1}).getBounds();
        EXPECT_TRUE(inside.contains(glyph))
            << "its line " << glyph.toString() << " leaves the field " << inside.toString();
        int ink = 0;
        const juce::Rectangle<int> seen = glyph.getIntersection(inside);
        for (int y = seen.getY(); y < seen.getBottom(); ++y)
            for (int x = seen.getX(); x < seen.getRight(); ++x) {
                const juce::Colour c = shown.getPixelAt(x, y);
                if (ground.getBrightness() - c.getBrightness() > 0.3f) ++ink;
            }
        EXPECT_GT(ink, 0) << "nothing of it shows";
    }
    press(XK_Return);
    ASSERT_TRUE(idleUntil([&] { return openField() == nullptr; })) << "Return did not end the edit";
    ZormInterface& library = *editor().getInterface();
    ASSERT_TRUE(idleUntil([&] {
        return library.presetName(library.currentBank(), library.currentSubBank(), library.currentPreset()) ==
               typed;
    })) << "the library holds \""
        << library.presetName(library.currentBank(), library.currentSubBank(), library.currentPreset())
        << "\"";
    EXPECT_EQ(bar.getField(ZormBar::kPresetField)->getText(), typed);
    EXPECT_TRUE(bar.alertsShown().empty()) << bar.alertsShown().front();
    // On disk: the preset's name file holds the name as typed.
    std::ifstream file(dataFolder() / "save" / "P1" / "B0" / "I0" / "NomInstrument", std::ios::binary);
    std::stringstream stored;
    stored << file.rdbuf();
    EXPECT_EQ(stored.str().substr(0, stored.str().find_first_of(std::string("\r\n\0", 3))), typed);
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

TEST_F(ToolbarDialogsOnX, AlertsOpenOverTheEditorWithTheirIconInsideTheirOutline) {
    open();
    idleFor(200);
    ZormInterface& library = *editor().getInterface();
    library.selectPreset(0, 0, 0);  // the factory bank: Save refuses
    idleFor(100);
    click(kSaveX, kSaveY);
    ASSERT_TRUE(idleUntil([] { return shownAlert() != nullptr; })) << "no alert for a save in a factory bank";
    {
        SCOPED_TRACE("Unable to save");
        juce::AlertWindow& alert = *shownAlert();
        EXPECT_EQ(alert.getName(), ZormBar::kSaveAlertTitle);
        expectPlacedAndWhole(alert);
        alert.exitModalState(0);
        ASSERT_TRUE(idleUntil([] { return shownAlert() == nullptr; }));
    }
    ASSERT_NE(openNamePrompt(), nullptr) << "no name prompt";
    {
        SCOPED_TRACE("New configuration name");
        juce::AlertWindow& prompt = *shownAlert();
        EXPECT_EQ(prompt.getName(), "New configuration name");
        expectPlacedAndWhole(prompt);
        prompt.exitModalState(0);
        ASSERT_TRUE(idleUntil([] { return shownAlert() == nullptr; }));
    }
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

// The name prompt opens ready for the name: keys typed at once, with no
// click in its field, go into the field.
TEST_F(ToolbarDialogsOnX, TheNamePromptTakesTheKeysAsItOpens) {
    open();
    idleFor(200);
    juce::AlertWindow* prompt = openNamePrompt();
    ASSERT_NE(prompt, nullptr) << "no name prompt";
    ASSERT_TRUE(idleUntil([&] { return prompt->isShowing() && prompt->getPeer() != nullptr; }));
    idleFor(200);
    const std::string typed = "Pads_2";
    type(typed);
    juce::TextEditor* field = prompt->getTextEditor("configName");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(idleUntil([&] { return field->getText().endsWith(typed); }, 3000))
        << "the field reads \"" << field->getText() << "\" after typing " << typed;
    prompt->exitModalState(0);
    ASSERT_TRUE(idleUntil([] { return shownAlert() == nullptr; }));
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

// The import chooser opens over the editor's window, its middle on the
// editor's, not wherever the middle of the screen falls; so does the export
// chooser, which opens the same way.
TEST_F(ToolbarDialogsOnX, TheImportChooserOpensCentredOverTheEditor) {
    open();
    idleFor(200);
    click(kImportX, kImportY);
    const auto chooser = [] {
        return dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
    };
    ASSERT_TRUE(idleUntil([&] { return chooser() != nullptr && chooser()->isShowing(); }))
        << "no file chooser";
    idleFor(200);
    const juce::Rectangle<int> over = editorOnScreen();
    const juce::Rectangle<int> box = chooser()->getScreenBounds();
    EXPECT_LE(box.getCentre().getDistanceFrom(over.getCentre()), 2)
        << "the chooser at " << box.toString() << " is not centred over the editor at " << over.toString();
    chooser()->exitModalState(0);
    ASSERT_TRUE(idleUntil([&] { return chooser() == nullptr; }));
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

// With the library unwritable, a name typed into the preset field and
// ended with Return is refused with an alert over the editor, and the field
// shows the name the library kept.
TEST_F(ToolbarDialogsOnX, ARenameTheLibraryRefusesOpensItsAlertOverTheEditor) {
    open();
    editor().getInterface()->selectPreset(1, 0, 0);  // the user bank's preset
    idleFor(200);
    const ScopedFileFault unwritable([](FileOperation, std::string_view) { return true; });
    click(kPresetFieldX, kPresetFieldY);
    ASSERT_TRUE(idleUntil([&] { return openField() != nullptr; })) << "the field did not open";
    type("_2");
    press(XK_Return);
    ASSERT_TRUE(idleUntil([] { return shownAlert() != nullptr; })) << "no alert for the refused rename";
    juce::AlertWindow& alert = *shownAlert();
    EXPECT_EQ(alert.getName(), ZormBar::kAlertTitle);
    expectPlacedAndWhole(alert);
    alert.exitModalState(0);
    ASSERT_TRUE(idleUntil([] { return shownAlert() == nullptr; }));
    EXPECT_EQ(editor().getToolbar()->getField(ZormBar::kPresetField)->getText(), "Init_Saw");
    EXPECT_TRUE(xErrors.empty()) << xErrors.size() << " X errors:\n" << listed(xErrors);
}

}  // namespace
}  // namespace ostinar
