/*
 * Builds the learn popup and keeps its widgets in step with a LearnPanel model. A click or a
 * choice becomes a call on the model, after which showControls() copies the model's controls back
 * into the widgets; the idle tick ends in the same copy, so ties made by learning appear without a
 * click. The window puts a frame, a title and a close button round the panel, and closing it also
 * stops the learning. Widgets refer to styles owned by the panel or the window, which is why both
 * destructors destroy the children first.
 */
#include "gui/editor/midi_learn_window.h"

#include <cstdio>
#include <vector>

#include "gui/toolkit/a_assignable_component.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_slider.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/choice_style.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/font.h"

namespace ostinar {

namespace {

constexpr int kSliderHandleBitmap = 99000;
constexpr int kSliderBitmap = 99001;
constexpr int kLearnButtonBitmap = 99002;
constexpr int kNrpnBitmap = 99003;
constexpr int kCloseBitmap = 99004;
constexpr int kWindowBitmap = 99005;
constexpr int kChoiceBitmap = 99006;

constexpr int kChoiceFontSize = 10;
constexpr int kLabelFontSize = 10;
constexpr int kTitleFontSize = 12;
constexpr int kNumbers = 128;

constexpr CColor kGrey{127, 127, 127, 255};

// The window frames its panel: 4 pixels at the sides and below, 16 above.
constexpr int kPanelX = 4;
constexpr int kPanelY = 16;

// The format must hold exactly one %d, which takes 0 to count - 1: "MSB #%d" with 128 gives "MSB
// #0" to "MSB #127". A text too long for the buffer is cut by snprintf, not written past its end.
std::vector<std::string> numberedTexts(const char* format, int count) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(count));
    char text[ChoiceStyle::kTextBytes];
    for (int n = 0; n < count; ++n) {
        std::snprintf(text, sizeof text, format, n);
        texts.emplace_back(text);
    }
    return texts;
}

std::unique_ptr<ChoiceStyle> choiceStyle(const char* format, int count) {
    return std::make_unique<ChoiceStyle>(numberedTexts(format, count), kNormalFontSmall, kChoiceFontSize, 0,
                                         kWhiteCColor, kBlackCColor, getBitmap(kChoiceBitmap));
}

// A label of the window, clipped to what is being repainted.
void drawLabel(CDrawContext* context, const std::string& text, const CRect& where, const CRect& area,
               int size, CHoriTxtAlign align) {
    // Only the clip is cut to the repainted area; the text is still laid out in the full
    // rectangle, so a partial repaint puts the letters where a full one does.
    CRect inside = where;
    inside.bound(area);
    if (inside.isEmpty()) return;
    // The caller's clip is saved here and put back after the string, or later drawing in this
    // context would stay confined to the label.
    const CRect clip = context->getClipRect();
    context->setClipRect(inside);
    context->setFontColor(kWhiteCColor);
    context->setFont(kNormalFontSmall, size, kNormalFace);
    context->drawString(text, where, false, align);
    context->setClipRect(clip);
}

}  // namespace

// ---- InstrumentLearnCalls ----

int InstrumentLearnCalls::assignedController(int param) { return instrument.assignedController(param); }
int InstrumentLearnCalls::assignedType(int param) { return instrument.assignedType(param); }
float InstrumentLearnCalls::getMin(int type, int controller, int param) {
    return instrument.getMin(type, controller, param);
}
float InstrumentLearnCalls::getMax(int type, int controller, int param) {
    return instrument.getMax(type, controller, param);
}
void InstrumentLearnCalls::assignController(int type, int controller, int param) {
    instrument.assignController(type, controller, param);
}
void InstrumentLearnCalls::unassign(int param) { instrument.unassign(param); }
bool InstrumentLearnCalls::isLearning() { return instrument.isLearning(); }
void InstrumentLearnCalls::beginLearn(int param) { instrument.beginLearn(param); }

// ---- AMidiLearnPanel ----

AMidiLearnPanel::AMidiLearnPanel(InstrumentInterface* instrument, int parameter, int minId, int maxId)
    : APanel(instrument, instrument->getGui()),
      calls(*instrument),
      panel(std::make_unique<LearnPanel>(calls, parameter)),
      longName(instrument->longName(parameter).substr(0, kNameBytes)) {
    // `calls` is declared before `panel` and so built before it, as the model's constructor
    // receives a reference to it; swapping the two fields would pass an object not yet
    // constructed. The long name is cut by bytes, not by characters.
    setBounds(0, 0, LearnPanel::kWidth, LearnPanel::kHeight);
    ccStyle = choiceStyle("Control #%d", LearnPanel::kCcChoices);
    msbStyle = choiceStyle("MSB #%d", kNumbers);
    lsbStyle = choiceStyle("LSB #%d", kNumbers);
    assignedStyle = std::make_unique<ADisplayStyle>(nullptr, 50, 60, kLabelFontSize, kWhiteCColor, 0, 0);
    unassignedStyle = std::make_unique<ADisplayStyle>(nullptr, 50, 60, kLabelFontSize, kGrey, 0, 0);
    learnButtonStyle = std::make_unique<ButtonStyle>(getBitmap(kLearnButtonBitmap), 64, 20);
    nrpnStyle = std::make_unique<ButtonStyle>(getBitmap(kNrpnBitmap), 13, 13);
    sliderStyle = std::make_unique<SliderStyle>(getBitmap(kSliderBitmap), getBitmap(kSliderHandleBitmap), 22,
                                                61, 16, 8, 5, 1, 52, 0);

    // Hands the widget over to the panel, which owns it from then on, places it in panel
    // coordinates and returns the plain pointer that the fields keep.
    auto place = [this](auto child, int cx, int cy, int w, int h) {
        auto* raw = add(std::move(child));
        raw->setBounds(cx, cy, w, h);
        return raw;
    };
    ccChoice = place(std::make_unique<AChoice>(ccStyle.get(), this), 8, 68, 91, 21);
    ccChoice->setValue(panel->controller());
    // `statusStyle` is still null at this point, so the showControls() that ends the constructor
    // sets the style whichever of the two is wanted.
    status = place(std::make_unique<ADisplay>(assignedStyle.get(), "ASSIGNED", false), 8, 28, 100, 20);
    learnButton = place(std::make_unique<AButton>(learnButtonStyle.get(), nullptr), 133, 28, 64, 20);
    learnButton->setListener(this);
    // The sliders get the instrument and their own ids but no listener here, so their moves do not
    // pass through choiceChanged() or buttonClicked(); showControls() only writes their values.
    minSlider =
        place(std::make_unique<ASlider>(sliderStyle.get(), instrument, minId, false), 208, 28, 22, 61);
    maxSlider =
        place(std::make_unique<ASlider>(sliderStyle.get(), instrument, maxId, false), 238, 28, 22, 61);
    nrpnToggle = place(std::make_unique<AButton>(nrpnStyle.get(), nullptr), 8, 50, 13, 13);
    nrpnToggle->setListener(this);
    // The MSB choice has the very rectangle of the CC choice. The LSB choice stands beside it: the
    // first ends at 8 + 91 = 99 and the second begins at 108.
    msbChoice = place(std::make_unique<AChoice>(msbStyle.get(), this), 8, 68, 91, 21);
    lsbChoice = place(std::make_unique<AChoice>(lsbStyle.get(), this), 108, 68, 91, 21);
    // This must stay last, since it writes to each of the widgets made above.
    showControls();
}

AMidiLearnPanel::~AMidiLearnPanel() {
    // The children use the styles, which go before the base panel would
    // destroy the children: they go first.
    destroyChildren();
}

void AMidiLearnPanel::idle() {
    // The model goes first: with showControls() ahead of it, the widgets would show the tie of the
    // tick before.
    panel->idle();
    showControls();
    APanel::idle();
}

void AMidiLearnPanel::showControls() {
    const LearnPanel::Controls& c = panel->controls();
    // The CC and MSB choices share one place: only the enabled one shows
    // there, and so only it takes the clicks.
    ccChoice->setActive(c.ccEnabled);
    // With neither choice enabled the CC choice is still shown, though inactive, so the shared
    // place does not stand empty. With only MSB enabled the test gives false and the CC choice
    // makes way.
    ccChoice->setShown(c.ccEnabled || !c.msbEnabled);
    msbChoice->setActive(c.msbEnabled);
    msbChoice->setShown(c.msbEnabled);
    // The LSB choice has its place to itself, so it is only made inactive and never hidden.
    lsbChoice->setActive(c.lsbEnabled);
    // Redrawn only when it changes: the idle calls this every tick.
    if (ADisplayStyle* wanted = c.assignedStyle ? assignedStyle.get() : unassignedStyle.get();
        wanted != statusStyle) {
        statusStyle = wanted;
        status->setStyle(wanted);
    }
    if (const std::string text = c.status.toStdString(); text != status->getText()) status->setText(text);
    // The model has the last word: an index that differs from its own is overwritten, and one that
    // agrees is left alone.
    if (ccChoice->getIndex() != c.ccIndex) ccChoice->setValue(c.ccIndex);
    if (msbChoice->getIndex() != c.msbIndex) msbChoice->setValue(c.msbIndex);
    if (lsbChoice->getIndex() != c.lsbIndex) lsbChoice->setValue(c.lsbIndex);
    // The buttons and sliders are written on each call, with no comparison here.
    nrpnToggle->setState(c.nrpnToggle);
    learnButton->setState(c.learnButton);
    minSlider->setValue(c.minSlider);
    maxSlider->setValue(c.maxSlider);
}

// The sender is recognised by its pointer, and an unknown choice changes nothing. The full refresh
// afterwards is needed because the model may answer one index by changing other controls as well.
void AMidiLearnPanel::choiceChanged(AChoice* choice, int index) {
    if (choice == ccChoice) {
        panel->choiceChanged(LearnPanel::Choice::Cc, index);
    } else if (choice == msbChoice) {
        panel->choiceChanged(LearnPanel::Choice::Msb, index);
    } else if (choice == lsbChoice) {
        panel->choiceChanged(LearnPanel::Choice::Lsb, index);
    } else {
        return;
    }
    showControls();
}

// The NRPN toggle does all its work here, while the learn button has a second half in
// buttonReleased().
void AMidiLearnPanel::buttonClicked(AButton* button, long /*buttons*/) {
    if (button == nrpnToggle) {
        panel->nrpnToggleClicked();
    } else if (button == learnButton) {
        panel->learnButtonPressed();
    } else {
        return;
    }
    showControls();
}

void AMidiLearnPanel::buttonReleased(AButton* button) {
    if (button != learnButton) return;
    panel->learnButtonReleased();
    // The button goes back to state 0 at once; the other widgets catch up at the next idle.
    learnButton->setState(0);
}

void AMidiLearnPanel::stopLearning() { panel->stopLearning(); }

void AMidiLearnPanel::drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                                     uint8_t alpha) {
    APanel::drawBackground(context, area, offset, alpha);
    // The panel's corner in the context's coordinates.
    const int px = area.left - offset.x;
    const int py = area.top - offset.y;
    // Boxes are given in panel coordinates and moved by the corner. If the area starts at (150,
    // 120) and the offset is (50, 20), the corner is (100, 100), and a box from (8, 8) starts at
    // (108, 108).
    const auto box = [px, py](int left, int top, int right, int bottom) {
        return CRect(px + left, py + top, px + right, py + bottom);
    };
    drawLabel(context, "Learning:   " + longName, box(8, 8, 208, 28), area, kLabelFontSize, kLeftText);
    drawLabel(context, "Min", box(208, 8, 238, 28), area, kLabelFontSize, kLeftText);
    drawLabel(context, "Max", box(233, 8, 263, 28), area, kLabelFontSize, kLeftText);
    drawLabel(context, "Use NRPN", box(26, 44, 190, 70), area, kLabelFontSize, kLeftText);
}

// ---- AMidiLearnWindow ----

AMidiLearnWindow::AMidiLearnWindow(InstrumentInterface* instrument, int parameter, int minId, int maxId)
    : AWindow(instrument, instrument->getGui()), background(getBitmap(kWindowBitmap)) {
    // The panel is built before it is added because the window takes its own size from it.
    auto learnPanel = std::make_unique<AMidiLearnPanel>(instrument, parameter, minId, maxId);
    // The frame adds 4 + 4 pixels across and 16 + 4 down, so the window is 8 wider and 20 taller
    // than its panel.
    setBounds(0, 0, learnPanel->getWidth() + 2 * kPanelX, learnPanel->getHeight() + kPanelY + kPanelX);
    panel = add(std::move(learnPanel));
    panel->setPosition(kPanelX, kPanelY);
    closeStyle = std::make_unique<ButtonStyle>(getBitmap(kCloseBitmap), 13, 13);
    closeButton = add(std::make_unique<AButton>(closeStyle.get(), nullptr));
    // Starting 16 before the right edge with a width of 12 leaves 4 pixels, as wide as the side
    // frame.
    closeButton->setBounds(getWidth() - 16, 2, 12, 12);
    closeButton->setListener(this);
}

AMidiLearnWindow::~AMidiLearnWindow() {
    // The close button uses its style, a member that goes before the base
    // panel would destroy the children.
    destroyChildren();
}

void AMidiLearnWindow::drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                                      uint8_t /*alpha*/) {
    // The bitmap is the whole background: the base class is not called and the alpha is not used.
    // Without a bitmap only the title is drawn.
    if (background) background->draw(context, area, offset);
    const int wx = area.left - offset.x;
    const int wy = area.top - offset.y;
    drawLabel(context, "MIDI Control Setup", CRect(wx, wy, wx + 132, wy + 16), area, kTitleFontSize,
              kCenterText);
}

void AMidiLearnWindow::buttonClicked(AButton* button, long /*buttons*/) {
    if (button == closeButton) close();
}

// A window with no parent only stops learning. Closing does not destroy the window, which stays
// with the holder of the pointer that showNear() or showAt() returned; it must outlive
// hidePopup(), since its panel is used right after.
void AMidiLearnWindow::close() {
    if (APanel* shownBy = getParent()) shownBy->hidePopup(this);
    panel->stopLearning();
}

std::unique_ptr<AMidiLearnWindow> AMidiLearnWindow::showNear(InstrumentInterface* instrument,
                                                             AComponent* component, int parameter, int minId,
                                                             int maxId) {
    auto window = std::make_unique<AMidiLearnWindow>(instrument, parameter, minId, maxId);
    // Without a component there is nothing to stand next to, so the window is returned unplaced
    // and not shown.
    if (!component) return window;
    // The component's place is passed twice, as its own position and as its absolute one. The new
    // window's size goes in too, because standing left of or above the component means stepping
    // back by that size.
    const LearnWindowPlace place = learnWindowPlaceNear(
        {component->getX(), component->getY(), component->getWidth(), component->getHeight(),
         component->absoluteX(false), component->absoluteY(false)},
        window->getWidth(), window->getHeight());
    window->setPosition(place.x, place.y);
    // The parent gets a plain pointer only: the caller owns the window and must keep it for as
    // long as it is shown.
    if (APanel* shownBy = component->getParent()) shownBy->showPopup(window.get());
    // For a component of another kind the cast gives null and this step is skipped.
    if (auto* assignable = dynamic_cast<AAssignableComponent*>(component)) assignable->markMoved();
    return window;
}

std::unique_ptr<AMidiLearnWindow> AMidiLearnWindow::showAt(InstrumentInterface* instrument, APanel* shownBy,
                                                           const CPoint& where, int parameter, int minId,
                                                           int maxId) {
    auto window = std::make_unique<AMidiLearnWindow>(instrument, parameter, minId, maxId);
    // The point is taken as it is, with no choice of side as in showNear().
    window->setPosition(static_cast<int>(where.x), static_cast<int>(where.y));
    if (shownBy) shownBy->showPopup(window.get());
    return window;
}

}  // namespace ostinar
