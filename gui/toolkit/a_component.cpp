#include "gui/toolkit/a_component.h"

#include "gui/toolkit/a_panel.h"

namespace ostinar {

AComponent::~AComponent() = default;

void AComponent::setBounds(int nx, int ny, int w, int h) {
    x = nx;
    y = ny;
    width = w;
    height = h;
}

void AComponent::setPosition(int nx, int ny) {
    x = nx;
    y = ny;
}

bool AComponent::hitTest(int px, int py) { return x <= px && px < x + width && y <= py && py < y + height; }

AFrame* AComponent::getFrame() { return parent ? parent->getFrame() : nullptr; }

int AComponent::absoluteX(bool withFrame) { return parent ? parent->absoluteX(withFrame) + x : 0; }

int AComponent::absoluteY(bool withFrame) { return parent ? parent->absoluteY(withFrame) + y : 0; }

void AComponent::drawRect(CDrawContext* context, int dx, int dy, const CRect& /*area*/) {
    draw(context, dx, dy);
}

void AComponent::drawDirty(CDrawContext* context, int dx, int dy, DirtyRegion& outDirty) {
    if (clean) return;
    clean = true;
    draw(context, dx, dy);
    outDirty.add(CRect(dx, dy, dx + width, dy + height));
}

bool AComponent::isClean() { return clean; }

void AComponent::setActive(bool state) {
    if (state == active) return;
    active = state;
    invalidate();
}

void AComponent::setShown(bool state) {
    if (state == shown) return;
    shown = state;
    invalidate();
}

}  // namespace ostinar
