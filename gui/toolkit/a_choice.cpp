#include "gui/toolkit/a_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/choice_style.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/widget_support.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/font.h"
#include "platform/widgetkit/option_menu.h"

namespace ostinar {

namespace {

// A heading of the menu: shown without this mark and not choosable.
constexpr char kHeadingMark[] = "-G";

COptionMenu* makeMenu(CControlListener* listener) {
    auto* menu = new COptionMenu(CRect(), listener, 0);
    menu->setNbItemsPerColumn(AChoice::kItemsPerColumn);
    return menu;
}

}  // namespace

AChoice::AChoice(ChoiceStyle* s, AChoiceListener* l) : listener(l), style(s), menu(makeMenu(this)) { fill(); }

AChoice::AChoice(ChoiceStyle* s, InstrumentInterface* i, int id)
    : instrument(i), parameterId(id), style(s), menu(makeMenu(this)) {
    fill();
    registerReceptor(instrument, parameterId, this);
    index = entryOf(parameterAsInt());
}

AChoice::~AChoice() {
    if (instrument) unregisterReceptor(instrument, parameterId, this);
    // A result that the menu still delivers later reaches nobody.
    menu->setListener(nullptr);
    // The menu still in the kit frame is shown by the frame that opened it
    // (a frame that goes takes its menu out first), even when the choice has
    // already left the tree.
    if (shownBy && menu->getFrame() && shownBy->getOptionMenu() == menu) shownBy->closeOptionMenu(false);
    menu->forget();
}

int AChoice::entryCount() const { return style ? style->count() : 0; }

int AChoice::entryOf(int value) const {
    const int count = entryCount();
    if (count <= 0 || !style) return 0;
    return std::clamp(style->indexOf(value), 0, count - 1);
}

int AChoice::parameterAsInt() const {
    const float v = instrument ? instrument->getParameter(parameterId) : 0.0f;
    // Values no int holds stand for no entry.
    if (!std::isfinite(v) || std::fabs(v) >= static_cast<float>(std::numeric_limits<int>::max())) return -1;
    return static_cast<int>(v);
}

void AChoice::fill() {
    menu->removeAllEntry();
    for (int i = 0; i < entryCount(); ++i) {
        const std::string text = style->getText(i);
        if (text.rfind(kHeadingMark, 0) == 0) {
            menu->addEntry(text.substr(2))->setEnabled(false);
        } else {
            menu->addEntry(text);
        }
    }
}

void AChoice::setValue(int value) {
    const int next = entryOf(value);
    if (next == index) return;
    index = next;
    invalidate();
}

std::string AChoice::selectedText() const { return style ? style->getText(index) : std::string(); }

void AChoice::setStyle(ChoiceStyle* s) {
    style = s;
    fill();
    index = std::clamp(index, 0, std::max(entryCount() - 1, 0));
    invalidate();
}

void AChoice::refill() { fill(); }

void AChoice::setParameterId(int id) {
    if (instrument) unregisterReceptor(instrument, parameterId, this);
    parameterId = id;
    if (instrument) registerReceptor(instrument, parameterId, this);
    index = entryOf(parameterAsInt());
    invalidate();
}

void AChoice::refresh() {
    if (instrument) setValue(parameterAsInt());
}

bool AChoice::mouseDown(int /*px*/, int /*py*/, long /*buttons*/) {
    if (!active) return true;
    AFrame* frame = getFrame();
    if (!frame) return true;
    const CRect place(absoluteX(false), absoluteY(false), absoluteX(false), absoluteY(false));
    menu->setViewSize(place, false);
    menu->setMouseableArea(place);
    frame->showOptionMenu(menu);
    shownBy = frame;
    return true;
}

void AChoice::valueChanged(CControl* control) {
    AFrame* frame = getFrame();
    if (frame) frame->closeOptionMenu(false);
    if (!control) return;
    const float chosen = control->getValue();
    const int i = std::isfinite(chosen) ? static_cast<int>(chosen) : -1;
    if (i < 0 || i >= entryCount()) return;
    index = i;
    if (listener) listener->choiceChanged(this, i);
    if (instrument) instrument->setParameter(parameterId, static_cast<float>(style->valueAt(i)));
    invalidate();
}

void AChoice::parameterChanged(int /*id*/, float value) {
    const int i =
        std::isfinite(value) && std::fabs(value) < static_cast<float>(std::numeric_limits<int>::max())
            ? entryOf(static_cast<int>(value))
            : 0;
    if (i == index) return;
    index = i;
    invalidate();
}

void AChoice::drawRect(CDrawContext* context, int dx, int dy, const CRect& area) {
    if (!shown || !style) return;
    const CRect rect(dx, dy, dx + width - 1, dy + height - 1);
    context->setFontColor(active ? style->textColour : style->inactiveTextColour);
    context->setFrameColor(kBlackCColor);
    context->setLineWidth(1);
    context->setFont(style->font ? style->font : kNormalFontSmall, style->fontSize, style->fontStyle);
    if (style->background) {
        style->background->draw(context, area, CPoint(area.left - dx, area.top - dy));
    } else if (parent) {
        parent->drawBackground(context, area, CPoint(x + area.left - dx, y + area.top - dy), 255);
    } else {
        context->drawRect(rect, kDrawStroked);
    }
    context->drawString(selectedText(), rect, false, kCenterText);
}

void AChoice::draw(CDrawContext* context, int dx, int dy) {
    drawRect(context, dx, dy, CRect(dx, dy, dx + width, dy + height));
}

}  // namespace ostinar
