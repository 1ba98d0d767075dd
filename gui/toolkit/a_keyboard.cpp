#include "gui/toolkit/a_keyboard.h"

#include <iterator>

#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/instrument_interface.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/bitmap.h"

namespace ostinar {

namespace {

constexpr int kLastKey = AKeyboard::kKeys - 1;
constexpr int kWhiteKeyWidth = 22;
constexpr int kBlackKeyOffset = 14;
constexpr int kOctaves = 5;
// Semitones of the white keys left to right, and of the black keys by their
// slot (slot 2 lies between E and F: no key).
constexpr int kWhiteSemitones[] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kBlackSemitones[] = {1, 3, -1, 6, 8, 10};

// Source rows of the key images: up, down, down beside a pressed key below.
constexpr int kTallDown = 122;
constexpr int kTallDownBeside = 244;
constexpr int kShortDown = 48;
constexpr int kShortDownBeside = 96;
constexpr int kBlackDown = 73;
constexpr int kShortTop = 74;  // where the lower part of D, E, G, A, B begins

enum Resource : int {
    kBackgroundId = 7010,
    kFirstCId = 7000,
    kCId = 7001,
    kTopCId = 7002,
    kDId = 7003,
    kEId = 7004,
    kFId = 7005,
    kGId = 7006,
    kAId = 7007,
    kBId = 7008,
    kBlackId = 7009,
};

// A white key: its semitone, its left and right edge in the octave, and
// whether it is drawn full height (C and F) or only below the black keys.
struct WhiteKey {
    int semitone;
    int left;
    int right;
    bool tall;
};
constexpr WhiteKey kWhiteKeys[] = {
    {0, 0, 21, true},    {2, 21, 42, false},   {4, 43, 64, false},    {5, 64, 85, true},
    {7, 86, 107, false}, {9, 107, 128, false}, {11, 129, 150, false},
};
// Black keys: semitone, left and right edge in the octave.
constexpr struct {
    int semitone;
    int left;
    int right;
} kBlackKeys[] = {{1, 14, 33}, {3, 38, 57}, {6, 79, 98}, {8, 102, 121}, {10, 125, 144}};
constexpr int kTopCLeft = 755;
// The seams between the keys, a shade darker than the keys' edges.
constexpr CColor kBedColour{40, 40, 40, 255};
constexpr int kTopCRight = 775;

}  // namespace

AKeyboard::AKeyboard(InstrumentInterface* i)
    : instrument(i),
      background(getBitmap(kBackgroundId)),
      firstC(getBitmap(kFirstCId)),
      c(getBitmap(kCId)),
      topC(getBitmap(kTopCId)),
      d(getBitmap(kDId)),
      e(getBitmap(kEId)),
      f(getBitmap(kFId)),
      g(getBitmap(kGId)),
      a(getBitmap(kAId)),
      b(getBitmap(kBId)),
      black(getBitmap(kBlackId)) {}

int AKeyboard::keyAt(int px, int py) {
    if (px < 0) return 0;
    const int octave = px / kOctaveWidth;
    if (octave >= kOctaves) return kLastKey;
    const int r = px - octave * kOctaveWidth;
    int semitone;
    if (py > kBlackKeyBottom) {
        semitone = kWhiteSemitones[r / kWhiteKeyWidth];
    } else {
        const int slot = (r - kBlackKeyOffset) / kWhiteKeyWidth;  // truncated towards zero
        if (slot < 0 || slot >= static_cast<int>(std::size(kBlackSemitones)) || kBlackSemitones[slot] < 0)
            return -1;
        semitone = kBlackSemitones[slot];
    }
    const int key = octave * 12 + semitone;
    return key < kLastKey ? key : kLastKey;
}

void AKeyboard::pressKey(int key) {
    if (key < 0 || key > kLastKey) return;
    // One mouse-played note at a time: never leave one sounding unreleased.
    releaseKey();
    if (instrument) instrument->noteOn(key + kLowestNote, kVelocity);
    pressedKey = key;
}

void AKeyboard::releaseKey() {
    if (pressedKey < 0) return;
    if (instrument) instrument->noteOff(pressedKey + kLowestNote, 0);
    pressedKey = -1;
}

bool AKeyboard::mouseDown(int px, int py, long /*buttons*/) {
    pressKey(keyAt(px, py));
    return true;
}

bool AKeyboard::mouseDragged(int px, int py, long /*buttons*/) {
    const int key = keyAt(px, py);
    if (key < 0 || key == pressedKey) return true;
    releaseKey();
    pressKey(key);
    return true;
}

bool AKeyboard::mouseUp(int /*px*/, int /*py*/, long /*buttons*/) {
    releaseKey();
    return true;
}

void AKeyboard::endGestures() { releaseKey(); }

void AKeyboard::setKeyDown(int key, bool down) {
    if (key < 0 || key > kLastKey) return;
    keyDown[static_cast<std::size_t>(key)].store(down ? 1 : 0, std::memory_order_relaxed);
    keysChanged.store(true, std::memory_order_release);
}

void AKeyboard::clearKeys() {
    for (auto& key : keyDown) key.store(0, std::memory_order_relaxed);
    keysChanged.store(true, std::memory_order_release);
}

bool AKeyboard::isKeyDown(int key) const {
    return key >= 0 && key <= kLastKey &&
           keyDown[static_cast<std::size_t>(key)].load(std::memory_order_relaxed) != 0;
}

bool AKeyboard::isClean() { return AComponent::isClean() && !keysChanged.load(std::memory_order_acquire); }

void AKeyboard::drawDirty(CDrawContext* context, int dx, int dy, DirtyRegion& outDirty) {
    if (keysChanged.exchange(false, std::memory_order_acq_rel)) invalidate();
    AComponent::drawDirty(context, dx, dy, outDirty);
}

void AKeyboard::drawOctave(CDrawContext* context, int dx, int dy, int octave) {
    const int left = dx + kOctaveWidth * octave;
    const int first = 12 * octave;
    CBitmap* const whiteImages[] = {octave == 0 ? firstC : c, d, e, f, g, a, b};
    for (std::size_t i = 0; i < std::size(kWhiteKeys); ++i) {
        const WhiteKey& key = kWhiteKeys[i];
        const int index = first + key.semitone;
        // The white key below: the previous octave's B for C (none in the
        // lowest octave), else the previous white key.
        const int below = i == 0 ? (octave > 0 ? index - 1 : -1) : first + kWhiteKeys[i - 1].semitone;
        const bool down = isKeyDown(index);
        const bool beside = down && below >= 0 && isKeyDown(below);
        const int tallSource = down ? (beside ? kTallDownBeside : kTallDown) : 0;
        if (key.tall) {
            whiteImages[i]->draw(context, CRect(left + key.left, dy, left + key.right, dy + kKeyHeight),
                                 CPoint(0, tallSource));
            continue;
        }
        // The images of D, E, G, A and B are only the part below the black
        // keys: above it the key goes on in the C image's face of the same
        // state, so each key reads whole between and beside the black keys.
        c->draw(context, CRect(left + key.left, dy, left + key.right, dy + kShortTop), CPoint(0, tallSource));
        const int source = down ? (beside ? kShortDownBeside : kShortDown) : 0;
        whiteImages[i]->draw(context,
                             CRect(left + key.left, dy + kShortTop, left + key.right, dy + kKeyHeight),
                             CPoint(0, source));
    }
    for (const auto& key : kBlackKeys) {
        const int source = isKeyDown(first + key.semitone) ? kBlackDown : 0;
        black->draw(context, CRect(left + key.left, dy + 1, left + key.right, dy + kBlackKeyBottom),
                    CPoint(0, source));
    }
}

void AKeyboard::draw(CDrawContext* context, int dx, int dy) {
    // The keyboard's background image is not shipped: in its place a dark
    // bed fills the seams between the keys, so no panel shows through them.
    const CRect whole(dx, dy, dx + width, dy + height);
    if (background->isLoaded()) {
        background->draw(context, whole);
    } else {
        context->setFillColor(kBedColour);
        context->fillRect(whole);
    }
    for (int octave = 0; octave < kOctaves; ++octave) drawOctave(context, dx, dy, octave);
    int source = 0;
    if (isKeyDown(kLastKey)) source = isKeyDown(kLastKey - 1) ? kTallDownBeside : kTallDown;
    topC->draw(context, CRect(dx + kTopCLeft, dy, dx + kTopCRight, dy + kKeyHeight), CPoint(0, source));
}

}  // namespace ostinar
