// The on-screen keyboard: five octaves and a top C (61 keys, notes 36 to 96).
// The mouse plays one note at a time at velocity 64, gliding from key to key
// while dragged; the editor's close lets go of a key still held. The keys lit
// are those the plug-in plays: the editor's note display sets and clears
// them, on the thread that plays the notes, and drawing reads them.
//
// Threads: mouse and drawing on the GUI thread. setKeyDown and clearKeys may
// be called on any thread: each key is one atomic byte and a change only
// raises an atomic flag that the next dirty pass turns into a redraw.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "gui/toolkit/a_component.h"

namespace ostinar {

class CBitmap;
class InstrumentInterface;

class AKeyboard : public AComponent {
public:
    static constexpr int kKeys = 61;
    static constexpr int kLowestNote = 36;
    static constexpr int kVelocity = 64;
    static constexpr int kOctaveWidth = 151;
    static constexpr int kBlackKeyBottom = 74;
    static constexpr int kKeyHeight = 122;

    explicit AKeyboard(InstrumentInterface* instrument);

    // The key under (x, y), keyboard coordinates; -1 in a gap between black keys.
    static int keyAt(int x, int y);

    // A note on for a key 0..60 (it becomes the pressed key); a note off for
    // the pressed key.
    void pressKey(int key);
    void releaseKey();
    int getPressedKey() const { return pressedKey; }

    // Any thread. Keys outside 0..60 are ignored.
    void setKeyDown(int key, bool down);
    void clearKeys();
    bool isKeyDown(int key) const;

    void draw(CDrawContext* context, int x, int y) override;
    void drawDirty(CDrawContext* context, int x, int y, DirtyRegion& outDirty) override;
    bool isClean() override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    bool mouseMoved(int /*x*/, int /*y*/) override { return true; }
    bool mouseExited() override { return true; }
    void endGestures() override;

private:
    void drawOctave(CDrawContext* context, int x, int y, int octave);

    InstrumentInterface* instrument;
    std::array<std::atomic<uint8_t>, kKeys> keyDown{};
    std::atomic<bool> keysChanged{false};
    CBitmap* background;
    CBitmap* firstC;
    CBitmap* c;
    CBitmap* topC;
    CBitmap* d;
    CBitmap* e;
    CBitmap* f;
    CBitmap* g;
    CBitmap* a;
    CBitmap* b;
    CBitmap* black;
    int pressedKey = -1;
};

}  // namespace ostinar
