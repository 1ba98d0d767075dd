#include "tools/bitmap-gen/looks.h"

#include <cmath>
#include <cstdint>

#include "gui/editor/panel_labels.h"

namespace ostinar::bitmaps {

namespace {

const juce::Colour kKeyGreen(0, 255, 0);
const juce::Colour kPanelDark(41, 43, 42);
const juce::Colour kPanelLight(220, 224, 223);
const juce::Colour kAccent(255, 224, 0);
// Outputs' labels stand on a plate darker than any panel, as on a modular's
// panel; the numbered modules' headers are a band of the same kind.
const juce::Colour kOutputPlate(8, 8, 9);
const juce::Colour kHeaderBand(15, 15, 15);
const juce::Colour kFieldGround(18, 18, 20);

// The knobs' angle range: 30 degrees past straight down on either side.
constexpr float kKnobStartRad = 0.5233333f;
constexpr float kKnobEndRad = 5.7566667f;

// Where frame `f` of `n` lies between 0 and 1.
float position(int f, int n) { return n > 1 ? static_cast<float>(f) / static_cast<float>(n - 1) : 0.0f; }

// A shade that differs from id to id, so neighbouring panels stay apart.
juce::Colour panelShade(int id) {
    const int step = (id * 37) % 24;
    return kPanelDark.brighter(0.05f * static_cast<float>(step % 6)).withRotatedHue(step / 96.0f);
}

void panel(juce::Graphics& g, const juce::Rectangle<float>& r, int id) {
    g.setColour(panelShade(id));
    g.fillRect(r);
    g.setColour(kPanelLight.withAlpha(0.12f));
    for (float x = r.getX() + 8; x < r.getRight(); x += 16)
        g.drawVerticalLine(static_cast<int>(x), r.getY(), r.getBottom());
    for (float y = r.getY() + 8; y < r.getBottom(); y += 16)
        g.drawHorizontalLine(static_cast<int>(y), r.getX(), r.getRight());
    g.setColour(kPanelLight.withAlpha(0.6f));
    g.drawRect(r, 1.0f);
}

void knob(juce::Graphics& g, const juce::Rectangle<float>& r, float at) {
    // The disc the labels' layout keeps clear of, in the frame's own place.
    const panel_labels::Box disc =
        panel_labels::knobDisc({0, 0, static_cast<int>(r.getWidth()), static_cast<int>(r.getHeight())});
    const float size = static_cast<float>(disc.width);
    const auto body = juce::Rectangle<float>(static_cast<float>(disc.x) + r.getX(),
                                             static_cast<float>(disc.y) + r.getY(), size, size);
    g.setColour(juce::Colour(30, 30, 32));
    g.fillEllipse(body);
    g.setColour(kPanelLight.withAlpha(0.5f));
    g.drawEllipse(body.reduced(0.5f), 1.0f);
    // Angles count clockwise from straight down.
    const float angle = kKnobStartRad + (kKnobEndRad - kKnobStartRad) * at;
    const float radius = size * 0.5f - 2.0f;
    juce::Path arc;
    arc.addCentredArc(body.getCentreX(), body.getCentreY(), radius, radius, juce::MathConstants<float>::pi,
                      kKnobStartRad, angle, true);
    g.setColour(kAccent);
    g.strokePath(arc, juce::PathStrokeType(std::max(1.5f, size * 0.08f)));
    const juce::Point<float> tip(body.getCentreX() - std::sin(angle) * radius,
                                 body.getCentreY() + std::cos(angle) * radius);
    g.setColour(juce::Colours::white);
    g.drawLine(juce::Line<float>(body.getCentre(), tip), std::max(1.5f, size * 0.06f));
}

void lever(juce::Graphics& g, const juce::Rectangle<float>& r, float at) {
    const auto body = r.reduced(1.0f);
    g.setColour(juce::Colour(60, 62, 64));
    g.fillRoundedRectangle(body, 2.0f);
    const bool across = body.getWidth() > body.getHeight();
    const float span = across ? body.getWidth() : body.getHeight();
    const float thumb = std::max(3.0f, span * 0.4f);
    auto handle = across ? body.withWidth(thumb).withX(body.getX() + (span - thumb) * at)
                         : body.withHeight(thumb).withY(body.getY() + (span - thumb) * at);
    g.setColour(kPanelLight.interpolatedWith(kAccent, at));
    g.fillRoundedRectangle(handle.reduced(1.0f), 1.5f);
}

void lamp(juce::Graphics& g, const juce::Rectangle<float>& r, float at) {
    const float size = std::min(r.getWidth(), r.getHeight()) - 2.0f;
    const auto body = juce::Rectangle<float>(size, size).withCentre(r.getCentre());
    g.setColour(juce::Colour(90, 10, 10).interpolatedWith(juce::Colour(255, 60, 40), at));
    g.fillEllipse(body);
    g.setColour(juce::Colours::black);
    g.drawEllipse(body.reduced(0.5f), 1.0f);
}

void jack(juce::Graphics& g, const juce::Rectangle<float>& r, int f, int n) {
    const float size = std::min(r.getWidth(), r.getHeight()) - 1.0f;
    const auto body = juce::Rectangle<float>(size, size).withCentre(r.getCentre());
    g.setColour(juce::Colour(170, 172, 175));
    g.fillEllipse(body);
    g.setColour(juce::Colours::black);
    g.fillEllipse(body.reduced(size * 0.28f));
    if (n == 2 && f == 1) {
        // Plugged: the plug's tip fills the hole.
        g.setColour(kAccent);
        g.fillEllipse(body.reduced(size * 0.34f));
    } else if (n > 2) {
        // Amount: an arc that grows with the frame.
        juce::Path arc;
        const float radius = size * 0.5f - 1.5f;
        arc.addCentredArc(body.getCentreX(), body.getCentreY(), radius, radius, 0.0f, 0.0f,
                          juce::MathConstants<float>::twoPi * position(f, n) + 0.05f, true);
        g.setColour(kAccent);
        g.strokePath(arc, juce::PathStrokeType(2.0f));
    }
}

void field(juce::Graphics& g, const juce::Rectangle<float>& r) {
    g.setColour(kFieldGround);
    g.fillRect(r);
    g.setColour(kPanelLight.withAlpha(0.5f));
    g.drawRect(r, 1.0f);
}

// A key drawn open at the top continues the key drawn above it: its top
// edge lies outside the frame's clip.
void whiteKey(juce::Graphics& g, const juce::Rectangle<float>& r, int f, bool openTop) {
    static const juce::Colour shades[] = {juce::Colour(245, 245, 240), juce::Colour(200, 200, 195),
                                          juce::Colour(220, 220, 214)};
    g.setColour(shades[f % 3]);
    g.fillRect(r);
    g.setColour(juce::Colour(60, 60, 60));
    g.drawRect(openTop ? r.withTrimmedTop(-1.0f) : r, 1.0f);
}

void blackKey(juce::Graphics& g, const juce::Rectangle<float>& r, int f) {
    g.setColour(f == 0 ? juce::Colour(20, 20, 20) : juce::Colour(70, 70, 74));
    g.fillRect(r);
}

void handle(juce::Graphics& g, const juce::Rectangle<float>& r, int f, int n) {
    g.setColour(juce::Colour(200, 202, 205));
    g.fillRoundedRectangle(r.reduced(0.5f), 2.0f);
    g.setColour(juce::Colour(40, 40, 40));
    g.drawRoundedRectangle(r.reduced(0.5f), 2.0f, 1.0f);
    if (n > 1) {
        // The joystick's frames run back and forth over a 9 x 9 grid: a dot
        // shows the row and the column of the frame.
        const int row = f / 9;
        const int column = row % 2 == 0 ? f % 9 : 8 - f % 9;
        const float x = r.getX() + 2.0f + (r.getWidth() - 6.0f) * static_cast<float>(column) / 8.0f;
        const float y = r.getY() + 2.0f + (r.getHeight() - 6.0f) * static_cast<float>(8 - row) / 8.0f;
        g.setColour(juce::Colours::red);
        g.fillRect(juce::Rectangle<float>(x, y, 2.0f, 2.0f));
    }
}

// The toolbar's tension slider draws its handle whole over its field, so
// round the handle's corners lies the field as it runs under the handle:
// its ground, with its edge along the top and the bottom.
void trackHandle(juce::Graphics& g, const juce::Rectangle<float>& r) {
    g.setColour(kFieldGround);
    g.fillRect(r);
    g.setColour(kPanelLight.withAlpha(0.5f));
    g.fillRect(r.withHeight(1.0f));
    g.fillRect(r.withTop(r.getBottom() - 1.0f));
    handle(g, r, 0, 1);
}

void header(juce::Graphics& g, const juce::Rectangle<float>& r) {
    g.setColour(kHeaderBand);
    g.fillRect(r);
}

void glyphs(juce::Graphics& g, const panel_labels::Label& label, juce::Colour ink) {
    g.setColour(ink);
    const pixel_font::Face& face = label.face;
    int x = panel_labels::glyphLeft(label);
    const int y = panel_labels::glyphTop(label);
    for (char c : label.text) {
        for (int row = 0; row < face.glyphHeight; ++row) {
            for (int column = 0; column < face.glyphWidth; ++column) {
                if (pixel_font::inked(face, c, column, row)) g.fillRect(x + column, y + row, 1, 1);
            }
        }
        x += face.glyphWidth + face.spacing;
    }
}

// The print of a picture over its drawn background: each label on a clean
// patch of the panel's colour (no grid line through the letters), outputs on
// a dark plate, titles in the accent colour.
// The slots printed behind sliders that bring no background of their own.
void tracks(juce::Graphics& g, int id) {
    const panel_labels::Print* print = panel_labels::printFor(id);
    if (!print) return;
    for (const panel_labels::Box& t : print->tracks) {
        const juce::Rectangle<int> box(t.x, t.y, t.width, t.height);
        g.setColour(kOutputPlate);
        g.fillRect(box);
        g.setColour(kPanelLight.withAlpha(0.5f));
        g.drawRect(box.expanded(1), 1);
    }
}

void printLabels(juce::Graphics& g, int id, juce::Colour ground) {
    const panel_labels::Print* print = panel_labels::printFor(id);
    if (!print) return;
    for (const panel_labels::Label& label : print->labels) {
        const juce::Rectangle<int> box(label.box.x, label.box.y, label.box.width, label.box.height);
        switch (label.kind) {
            case panel_labels::LabelKind::kOutput:
                g.setColour(kOutputPlate);
                g.fillRect(box);
                glyphs(g, label, kPanelLight);
                break;
            case panel_labels::LabelKind::kTitle:
                g.setColour(ground);
                g.fillRect(box);
                glyphs(g, label, kAccent);
                break;
            case panel_labels::LabelKind::kControl:
            case panel_labels::LabelKind::kInput:
                g.setColour(ground);
                g.fillRect(box);
                glyphs(g, label, kPanelLight);
                break;
        }
    }
}

// What a toolbar button's face shows: a sign drawn to the button's size, or
// a word in the panels' type.
enum class Sign : std::uint8_t { kWord, kSave, kSaveAs, kImport, kExport, kUp, kDown, kPlus, kMinus, kCable };

struct ButtonFace {
    int id;
    Sign sign;
    const char* word = nullptr;
};

// clang-format off
constexpr ButtonFace kButtonFaces[] = {
    {9101, Sign::kSave},   {9102, Sign::kSaveAs}, {9105, Sign::kImport}, {9106, Sign::kExport},
    {9120, Sign::kWord, "1"}, {9121, Sign::kWord, "2"}, {9122, Sign::kWord, "3"}, {9123, Sign::kWord, "4"},
    {9125, Sign::kPlus},   {9126, Sign::kMinus},  {9302, Sign::kUp},     {9303, Sign::kDown},
    {9147, Sign::kCable},  {9200, Sign::kWord, "FILTER"}, {9201, Sign::kWord, "DELAY"},
    {9202, Sign::kWord, "CHORUS"}, {9203, Sign::kWord, "PHASER"}, {99102, Sign::kWord, "LEARN"},
};
// clang-format on

const ButtonFace* faceOf(int id) {
    for (const ButtonFace& f : kButtonFaces) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

void word(juce::Graphics& g, const juce::Rectangle<float>& r, const char* text, juce::Colour ink) {
    panel_labels::Label label;
    label.text = text;
    const int w = pixel_font::textWidth(label.face, label.text) + 2 * panel_labels::kPadX;
    const int h = label.face.glyphHeight;
    label.box = {static_cast<int>(r.getCentreX()) - w / 2, static_cast<int>(r.getCentreY()) - h / 2, w, h};
    glyphs(g, label, ink);
}

// A triangle pointing up or down, as wide as the button allows.
void arrow(juce::Graphics& g, const juce::Rectangle<float>& r, bool up) {
    const float h = std::max(3.0f, r.getHeight() - 4.0f);
    const float w = 2.0f * h;
    const auto c = r.getCentre();
    juce::Path p;
    if (up) {
        p.addTriangle(c.x - w / 2, c.y + h / 2, c.x + w / 2, c.y + h / 2, c.x, c.y - h / 2);
    } else {
        p.addTriangle(c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y - h / 2, c.x, c.y + h / 2);
    }
    g.fillPath(p);
}

// A floppy disk: body, shutter and label.
void disk(juce::Graphics& g, const juce::Rectangle<float>& r, juce::Colour ink, juce::Colour ground) {
    const float s = std::min(r.getWidth(), r.getHeight()) - 8.0f;
    const auto body = juce::Rectangle<float>(s, s).withCentre(r.getCentre()).toNearestInt().toFloat();
    g.setColour(ink);
    g.fillRect(body);
    g.setColour(ground);
    g.fillRect(body.getX() + s * 0.25f, body.getY() + 1.0f, s * 0.45f, s * 0.3f);
    g.fillRect(body.getX() + 2.0f, body.getY() + s * 0.55f, s - 4.0f, s * 0.45f - 2.0f);
}

// A tray with an arrow going into it (import) or out of it (export).
void tray(juce::Graphics& g, const juce::Rectangle<float>& r, bool in) {
    const auto c = r.getCentre();
    const float w = 14.0f;
    g.fillRect(c.x - w / 2, c.y + 4.0f, w, 2.0f);
    g.fillRect(c.x - w / 2, c.y, 2.0f, 5.0f);
    g.fillRect(c.x + w / 2 - 2.0f, c.y, 2.0f, 5.0f);
    g.fillRect(c.x - 1.0f, c.y - 7.0f + (in ? 0.0f : 3.0f), 2.0f, 7.0f);
    juce::Path head;
    if (in) {
        head.addTriangle(c.x - 4.0f, c.y - 1.0f, c.x + 4.0f, c.y - 1.0f, c.x, c.y + 3.0f);
    } else {
        head.addTriangle(c.x - 4.0f, c.y - 5.0f, c.x + 4.0f, c.y - 5.0f, c.x, c.y - 9.0f);
    }
    g.fillPath(head);
}

// A plus (or, without its upright, a minus) 7 px across.
void plus(juce::Graphics& g, juce::Point<float> c, bool upright) {
    g.fillRect(c.x - 3.5f, c.y - 0.5f, 7.0f, 1.0f);
    if (upright) g.fillRect(c.x - 0.5f, c.y - 3.5f, 1.0f, 7.0f);
}

void sign(juce::Graphics& g, const juce::Rectangle<float>& r, const ButtonFace& face, juce::Colour ink,
          juce::Colour ground) {
    g.setColour(ink);
    const auto c = r.getCentre();
    switch (face.sign) {
        case Sign::kWord:
            word(g, r, face.word, ink);
            break;
        case Sign::kSave:
            disk(g, r, ink, ground);
            break;
        case Sign::kSaveAs:
            // The disk with a plus: saved under a new name.
            disk(g, r.withTrimmedRight(8.0f), ink, ground);
            g.setColour(ink);
            plus(g, {r.getRight() - 6.5f, c.y}, true);
            break;
        case Sign::kImport:
            tray(g, r, true);
            break;
        case Sign::kExport:
            tray(g, r, false);
            break;
        case Sign::kUp:
            arrow(g, r, true);
            break;
        case Sign::kDown:
            arrow(g, r, false);
            break;
        case Sign::kPlus:
            plus(g, c, true);
            break;
        case Sign::kMinus:
            plus(g, c, false);
            break;
        case Sign::kCable: {
            // A cable hanging between two plugs.
            juce::Path p;
            p.startNewSubPath(r.getX() + 4.0f, r.getY() + 7.0f);
            p.quadraticTo(c.x, r.getBottom() + 4.0f, r.getRight() - 4.0f, r.getY() + 7.0f);
            g.strokePath(p, juce::PathStrokeType(2.0f));
            g.fillRect(r.getX() + 2.0f, r.getY() + 4.0f, 4.0f, 4.0f);
            g.fillRect(r.getRight() - 6.0f, r.getY() + 4.0f, 4.0f, 4.0f);
            break;
        }
    }
}

void button(juce::Graphics& g, const juce::Rectangle<float>& r, int id, bool pressed) {
    const juce::Colour ground = pressed ? juce::Colour(25, 26, 26) : juce::Colour(80, 82, 84);
    g.setColour(ground);
    g.fillRect(r);
    g.setColour(pressed ? juce::Colour(10, 10, 10) : kPanelLight.withAlpha(0.7f));
    g.drawRect(r, 1.0f);
    const juce::Colour ink = pressed ? kAccent : kPanelLight;
    if (const ButtonFace* face = faceOf(id)) {
        sign(g, r, *face, ink, ground);
        return;
    }
    g.setColour(ink);
    g.fillEllipse(juce::Rectangle<float>(4.0f, 4.0f).withCentre(r.getCentre()));
}

juce::Colour cableColour(int id) {
    switch ((id / 100) % 10) {
        case 1:
            return juce::Colours::red;
        case 2:
            return juce::Colours::yellow;
        case 3:
            return juce::Colour(0, 170, 60);  // not the key green
        case 4:
            return juce::Colours::blue;
        case 5:
            return juce::Colours::white;
        default:
            return juce::Colours::orange;  // "all cables"
    }
}

void icon(juce::Graphics& g, const juce::Rectangle<float>& r, int id) {
    const auto box = r.reduced(3.0f);
    g.setColour(cableColour(id));
    if (id % 2 == 1) {
        g.fillRect(box);
    } else {
        g.drawRect(box, 1.0f);
    }
}

void drawFrame(juce::Graphics& g, const BitmapSpec& spec, int f) {
    const juce::Rectangle<float> r(0.0f, static_cast<float>(f * spec.frameHeight),
                                   static_cast<float>(spec.width), static_cast<float>(spec.frameHeight));
    const float at = position(f, spec.frames);
    switch (spec.look) {
        case Look::Panel:
            panel(g, r, spec.id);
            tracks(g, spec.id);
            printLabels(g, spec.id, panelShade(spec.id));
            break;
        case Look::Knob:
            knob(g, r, at);
            break;
        case Look::Switch:
            lever(g, r, at);
            break;
        case Look::Lamp:
            lamp(g, r, at);
            break;
        case Look::Jack:
            jack(g, r, f, spec.frames);
            break;
        case Look::Button:
            button(g, r, spec.id, f == 1);
            break;
        case Look::Field:
            field(g, r);
            // The save-as and export menus show their sign on the field.
            if (const ButtonFace* face = faceOf(spec.id)) sign(g, r, *face, kPanelLight, kFieldGround);
            break;
        case Look::WhiteKey:
        case Look::WhiteKeyLow:
            whiteKey(g, r, f, spec.look == Look::WhiteKeyLow);
            break;
        case Look::BlackKey:
            blackKey(g, r, f);
            break;
        case Look::Handle:
            handle(g, r, f, spec.frames);
            break;
        case Look::TrackHandle:
            trackHandle(g, r);
            break;
        case Look::Stick:
            field(g, r);
            break;
        case Look::Header:
            header(g, r);
            printLabels(g, spec.id, kHeaderBand);
            break;
        case Look::Icon:
            icon(g, r, spec.id);
            break;
    }
}

}  // namespace

juce::Image drawBitmap(const BitmapSpec& spec) {
    const int height = spec.frameHeight * spec.frames;
    juce::Image shapes(juce::Image::ARGB, spec.width, height, true, juce::SoftwareImageType());
    {
        juce::Graphics g(shapes);
        for (int f = 0; f < spec.frames; ++f) {
            g.saveState();
            g.reduceClipRegion(0, f * spec.frameHeight, spec.width, spec.frameHeight);
            drawFrame(g, spec, f);
            g.restoreState();
        }
    }
    // Hard edges against the key colour: a half-covered pixel belongs to the
    // shape, less than that is transparent. Soft edges would leave a green
    // fringe wherever the bitmap is drawn without its key colour.
    juce::Image image(juce::Image::RGB, spec.width, height, false, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            const juce::Colour c = shapes.getPixelAt(x, y);
            image.setPixelAt(x, y, c.getAlpha() >= 128 ? c.withAlpha(static_cast<uint8_t>(255)) : kKeyGreen);
        }
    }
    return image;
}

}  // namespace ostinar::bitmaps
