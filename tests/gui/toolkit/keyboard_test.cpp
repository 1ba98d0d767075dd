// The keyboard (keys under the mouse, notes played and let go, lit keys
// written from another thread, the key images chosen) and the displays, hit
// zones and highlight cadres.
#include <gtest/gtest.h>

#include <thread>

#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/events.h"
#include "tests/gui/toolkit/whole_keys.h"
#include "tests/gui/toolkit/widget_fixture.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::pixelAt;

// Records the notes the keyboard plays.
class NoteInstrument : public test::FakeInstrument {
public:
    void noteOn(int note, int velocity) override {
        notes.push_back("on " + std::to_string(note) + " " + std::to_string(velocity));
    }
    void noteOff(int note, int) override { notes.push_back("off " + std::to_string(note)); }
    std::vector<std::string> notes;
};

TEST(Keyboard, KeyUnderThePointer) {
    struct Case {
        int x;
        int y;
        int key;
    };
    const Case cases[] = {
        {0, 100, 0},   {20, 100, 0}, {25, 100, 2},   {140, 100, 11},     {151, 100, 12}, {20, 50, 1},
        {5, 50, 1},    {60, 50, -1}, {146, 50, -1},  {38, 74, 3},        {38, 75, 2},    {760, 100, 60},
        {760, 10, 60}, {-3, 100, 0}, {-200, 100, 0}, {604 + 80, 50, 54},
    };
    for (const Case& c : cases) EXPECT_EQ(AKeyboard::keyAt(c.x, c.y), c.key) << c.x << "," << c.y;
}

struct KeyboardFixture : ::testing::Test {
    KeyboardFixture() { retainBitmapCache(); }
    ~KeyboardFixture() override { releaseBitmapCache(); }
    NoteInstrument instrument;
};

TEST_F(KeyboardFixture, MousePlaysOneNoteAtATimeGlidingOverTheGaps) {
    AKeyboard keyboard(&instrument);
    keyboard.setBounds(0, 0, 776, 122);
    keyboard.mouseDown(5, 100, kLButton);      // C
    keyboard.mouseDragged(10, 100, kLButton);  // the same key
    keyboard.mouseDragged(60, 50, kLButton);   // a gap: the note goes on
    keyboard.mouseDragged(25, 100, kLButton);  // D
    keyboard.mouseUp(25, 100, 0);
    EXPECT_EQ(instrument.notes, (std::vector<std::string>{"on 36 64", "off 36", "on 38 64", "off 38"}));
    keyboard.mouseDown(60, 50, kLButton);
    EXPECT_EQ(keyboard.getPressedKey(), -1) << "a press in a gap plays nothing";
}

TEST_F(KeyboardFixture, ClosingTheEditorLetsGoOfTheKeyHeld) {
    AKeyboard keyboard(&instrument);
    keyboard.mouseDown(760, 100, kLButton);
    keyboard.endGestures();
    keyboard.endGestures();
    EXPECT_EQ(instrument.notes, (std::vector<std::string>{"on 96 64", "off 96"}));
}

TEST_F(KeyboardFixture, LitKeysFromAnotherThreadRedrawAtTheNextPassAndStrayIndexesAreIgnored) {
    AKeyboard keyboard(&instrument);
    keyboard.setBounds(0, 0, 776, 122);
    COffscreenContext canvas(nullptr, 776, 122);
    DirtyRegion drawn;
    keyboard.drawDirty(&canvas, 0, 0, drawn);
    ASSERT_TRUE(keyboard.isClean());
    std::thread notes([&] {
        for (int key : {-1, 0, 2, 61, 200}) keyboard.setKeyDown(key, true);
    });
    notes.join();
    EXPECT_FALSE(keyboard.isClean());
    EXPECT_TRUE(keyboard.isKeyDown(0));
    EXPECT_TRUE(keyboard.isKeyDown(2));
    EXPECT_FALSE(keyboard.isKeyDown(61));
    drawn.clear();
    keyboard.drawDirty(&canvas, 0, 0, drawn);
    EXPECT_EQ(drawn.bounds(), CRect(0, 0, 776, 122));
    EXPECT_TRUE(keyboard.isClean());
    keyboard.clearKeys();
    EXPECT_FALSE(keyboard.isKeyDown(0));
    EXPECT_FALSE(keyboard.isClean());
}

// Whether the keyboard shows rows [sourceY, +h) of bitmap `id` at (x, y).
bool showsImage(const juce::Image& shown, int id, int x, int y, int w, int h, int sourceY) {
    const juce::Image& image = getBitmap(id)->image();
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            if (!(pixelAt(shown, x + col, y + row) == pixelAt(image, col, sourceY + row))) return false;
        }
    }
    return true;
}

TEST_F(KeyboardFixture, KeyImagesShowUpDownAndDownBesideAPressedNeighbour) {
    AKeyboard keyboard(&instrument);
    keyboard.setBounds(0, 0, 776, 122);
    for (int key : {0, 2, 12, 11, 60, 59, 1}) keyboard.setKeyDown(key, true);
    COffscreenContext canvas(nullptr, 776, 122);
    keyboard.draw(&canvas, 0, 0);
    const juce::Image& shown = canvas.getImage();
    struct Case {
        const char* key;
        int id;
        int x;
        int y;
        int w;
        int h;
        int sourceY;
    };
    const Case cases[] = {
        {"first C down", 7000, 0, 74, 14, 48, 122 + 74},
        {"D down beside C", 7003, 21, 74, 21, 48, 96},
        {"E up", 7004, 43, 74, 21, 48, 0},
        {"B down", 7008, 129, 74, 21, 48, 48},
        {"second C down beside B", 7001, 151, 74, 21, 48, 244 + 74},
        {"C sharp down", 7009, 14, 1, 19, 73, 73},
        {"D sharp up", 7009, 38, 1, 19, 73, 0},
        {"top C down beside B", 7002, 755, 74, 20, 48, 244 + 74},
    };
    for (const Case& c : cases) EXPECT_TRUE(showsImage(shown, c.id, c.x, c.y, c.w, c.h, c.sourceY)) << c.key;
}

// Drawn over a canvas of a colour no key has, the keyboard leaves none of
// it: the seams are filled, and each white key, pressed or not, shows its
// face whole between and beside the black keys, with no edge across it.
TEST_F(KeyboardFixture, WhiteKeysAreWholeAndNothingBehindTheKeyboardShows) {
    constexpr CColor kBehind{255, 0, 255, 255};
    AKeyboard keyboard(&instrument);
    keyboard.setBounds(0, 0, 776, 122);
    // D pressed beside C, E alone, the G and A pressed together, the top B.
    for (int key : {0, 2, 4, 7, 9, 59}) keyboard.setKeyDown(key, true);
    COffscreenContext canvas(nullptr, 776, 122, kBehind);
    keyboard.draw(&canvas, 0, 0);
    const juce::Image& shown = canvas.getImage();
    EXPECT_EQ(test::countPixels(shown, CRect(0, 0, 776, 122), kBehind), 0);
    const std::vector<int> broken = test::brokenWhiteKeyColumns(shown, CRect(0, 0, 776, 122));
    EXPECT_TRUE(broken.empty()) << broken.size() << " broken columns, the first at x " << broken.front();
    // The pressed D's face above the black keys is that of its pressed
    // lower part, not the face of a key at rest.
    EXPECT_EQ(pixelAt(shown, 35, 5), pixelAt(shown, 30, 100));
    EXPECT_FALSE(pixelAt(shown, 35, 5) == pixelAt(shown, 151 + 35, 5)) << "the next octave's D is up";
}

struct DisplayFixture : test::WidgetFixture {};

TEST_F(DisplayFixture, TextsAreCutTo255Bytes) {
    ADisplayStyle style{nullptr, 100, 16, 11, kWhiteCColor, kLeftText, kNormalFace};
    ADisplay* d = place<ADisplay>(0, 0, &style, std::string(300, 'x'), false);
    EXPECT_EQ(d->getText().size(), 255u);
    d->setText(std::string(256, 'y'));
    EXPECT_EQ(d->getText(), std::string(255, 'y'));
    EXPECT_EQ(d->getWidth(), 100);
}

TEST_F(DisplayFixture, HitZoneReportsItsIdAndTheCadreFramesWhileThePointerIsOver) {
    struct Listener : AHitZoneListener {
        void hitZoneClicked(int id) override { ids.push_back(id); }
        std::vector<int> ids;
    } listener;
    AHitZone* zone = place<AHitZone>(0, 0, 7, &listener);
    zone->setBounds(0, 0, 10, 10);
    EXPECT_TRUE(zone->mouseDown(1, 1, kLButton));
    EXPECT_EQ(listener.ids, std::vector<int>{7});

    AHighlightCadre* cadre = place<AHighlightCadre>(0, 0);
    cadre->setBounds(20, 20, 30, 12);
    COffscreenContext canvas(nullptr, 100, 100);
    root->setClean(true);
    cadre->setClean(true);
    cadre->mouseMoved(1, 1);
    EXPECT_FALSE(cadre->isClean());
    cadre->draw(&canvas, 20, 20);
    EXPECT_EQ(pixelAt(canvas.getImage(), 20, 20), kWhiteCColor);
    EXPECT_EQ(pixelAt(canvas.getImage(), 49, 31), kWhiteCColor);
    EXPECT_EQ(pixelAt(canvas.getImage(), 30, 25), kBlackCColor) << "only a frame";
    cadre->mouseExited();
    EXPECT_FALSE(cadre->isHighlighted());
    EXPECT_FALSE(root->isClean()) << "the panel repaints the frame's place";
}

}  // namespace
}  // namespace ostinar
