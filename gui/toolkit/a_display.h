// Widgets that show things or catch clicks rather than edit a parameter: a
// text field drawn in a style (ADisplay), an invisible rectangle reporting
// clicks (AHitZone) and a white frame drawn while the pointer is over it
// (AHighlightCadre, on the module headers).
//
// Threads: the GUI thread.
#pragma once

#include <string>

#include "gui/toolkit/a_assignable_component.h"

namespace ostinar {

struct ADisplayStyle;

class ADisplay : public AAssignableComponent {
public:
    // Longer texts are cut to this many bytes.
    static constexpr std::size_t kMaxTextBytes = 255;

    ADisplay(ADisplayStyle* style, const std::string& text, bool assignable);

    void setText(const std::string& text);
    const std::string& getText() const { return text; }
    void setStyle(ADisplayStyle* style);

    void draw(CDrawContext* context, int x, int y) override;

private:
    ADisplayStyle* style;
    std::string text;
};

class AHitZoneListener {
public:
    virtual ~AHitZoneListener() = default;
    virtual void hitZoneClicked(int zoneId) = 0;
};

class AHitZone : public AComponent {
public:
    AHitZone(int zoneId, AHitZoneListener* listener) : zoneId(zoneId), listener(listener) {}

    bool mouseDown(int x, int y, long buttons) override;
    void draw(CDrawContext* /*context*/, int /*x*/, int /*y*/) override {}

private:
    int zoneId;
    AHitZoneListener* listener;
};

class AHighlightCadre : public AComponent {
public:
    bool mouseMoved(int x, int y) override;
    // The cadre draws nothing when not highlighted: only its panel can
    // repaint the place of the frame.
    bool mouseExited() override;
    void draw(CDrawContext* context, int x, int y) override;
    bool isHighlighted() const { return highlighted; }

private:
    bool highlighted = false;
};

}  // namespace ostinar
