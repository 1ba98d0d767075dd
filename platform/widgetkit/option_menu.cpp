/*
 * Implements a control that owns a list of entries, shows the current one and asks its frame to
 * pop the list up. Taking focus marks the menu open; the pop-up's answer comes back through
 * reportChoice() or reportDismissed() on the root menu, and both clear that mark. A choice is
 * stored in the menu that holds the entry, which may be a submenu, and is then announced through
 * the nearest menu with a listener. Entries, icons, submenus and fonts are reference counted,
 * while the link from a submenu to its parent is a plain pointer.
 */
#include "platform/widgetkit/option_menu.h"

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/font.h"
#include "platform/widgetkit/frame.h"

namespace ostinar {

CMenuItem::CMenuItem(std::string t, int f, CBitmap* i, COptionMenu* s) : title(std::move(t)), flags(f) {
    setIcon(i);
    setSubmenu(s);
}

CMenuItem::~CMenuItem() {
    setIcon(nullptr);
    setSubmenu(nullptr);
}

void CMenuItem::setIcon(CBitmap* newIcon) {
    // The new icon is remembered before the old one is forgotten, so setting the same icon again
    // cannot drop its last reference in between.
    if (newIcon) newIcon->remember();
    if (icon) icon->forget();
    icon = newIcon;
}

void CMenuItem::setSubmenu(COptionMenu* menu) {
    if (menu) menu->remember();
    if (submenu) {
        // The submenu may outlive this entry if someone else remembers it, so its link to the
        // parent is cleared before the reference goes.
        submenu->parentMenu = nullptr;
        submenu->forget();
    }
    submenu = menu;
}

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                         CBitmap* backgroundWhenOpen, long s)
    : CControl(size, listener, tag, background), style(s), alive(std::make_shared<const COptionMenu*>(this)) {
    if (backgroundWhenOpen) {
        backgroundWhenOpen->remember();
        openBackground = backgroundWhenOpen;
    }
    // The value is an entry index here, not a 0 to 1 fraction, and -1 means no entry.
    setMin(-1.0f);
    setMax(1.0e6f);
}

COptionMenu::~COptionMenu() {
    removeAllEntry();
    if (openBackground) openBackground->forget();
    if (font) font->forget();
}

CMenuItem* COptionMenu::addEntry(CMenuItem* item) {
    if (!item) return nullptr;
    if (item->getTitle() == "-" && !item->getSubmenu()) item->setFlag(CMenuItem::kSeparator, true);
    // The parent link is made here, not in setSubmenu(), because an item does not know which menu
    // holds it.
    if (COptionMenu* sub = item->getSubmenu()) sub->parentMenu = this;
    entries.push_back(item);
    return item;
}

CMenuItem* COptionMenu::addEntry(const std::string& title, int flags) {
    return addEntry(new CMenuItem(title, flags));
}

CMenuItem* COptionMenu::addEntry(COptionMenu* submenu, const std::string& title) {
    return addEntry(new CMenuItem(title, CMenuItem::kNoFlags, nullptr, submenu));
}

CMenuItem* COptionMenu::addSeparator() { return addEntry(new CMenuItem("-", CMenuItem::kSeparator)); }

void COptionMenu::removeAllEntry() {
    for (CMenuItem* item : entries) item->forget();
    entries.clear();
    current = -1;
    // The last choice may lie in a submenu that went with its entry, so the pointer must not be
    // kept.
    lastItemMenu = nullptr;
}

CMenuItem* COptionMenu::getEntry(int index) const {
    return index >= 0 && index < getNbEntries() ? entries[static_cast<std::size_t>(index)] : nullptr;
}

bool COptionMenu::checkEntry(int index, bool state) {
    CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator()) return false;
    item->setChecked(state);
    return true;
}

// Sets the entry without telling the listener. An index out of range changes nothing and returns
// false; -1 is accepted and, in single check style, unticks every entry.
bool COptionMenu::setCurrent(int index) {
    if (index != -1 && !getEntry(index)) return false;
    // kMultipleCheckStyle contains the kCheckStyle bit, so that bit is masked out to test the
    // other alone: style 1 enters this branch, style 1025 does not.
    if ((style & kCheckStyle) && !(style & kMultipleCheckStyle & ~kCheckStyle)) {
        // Single check style: the current entry is the checked one.
        for (int i = 0; i < getNbEntries(); ++i) entries[static_cast<std::size_t>(i)]->setChecked(i == index);
    }
    current = index;
    setValue(static_cast<float>(index));
    return true;
}

COptionMenu* COptionMenu::getLastItemMenu(int& index) const {
    index = lastItemIndex;
    return lastItemMenu;
}

void COptionMenu::setFont(CFontDesc* newFont) {
    if (newFont) newFont->remember();
    if (font) font->forget();
    font = newFont;
}

void COptionMenu::draw(CDrawContext* context) {
    CBitmap* bg = open && openBackground ? openBackground : getBackground();
    if (bg) bg->draw(context, getViewSize());
    if (style & kNoTextStyle) return;
    const CMenuItem* item = getEntry(current);
    if (!item) return;
    context->setFont(font ? font : kNormalFontSmall);
    context->setFontColor(fontColor);
    context->drawString(item->getTitle(), getViewSize(), false, kCenterText);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& /*where*/, long buttons) {
    if (!(buttons & (kLButton | kRButton))) return kMouseEventNotHandled;
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void COptionMenu::takeFocus() {
    CFrame* frame = getFrame();
    if (!frame) return;
    // Marked open before the frame is called, so that an answer arriving during popupMenu() still
    // leaves the menu closed.
    open = true;
    setDirty(true);
    frame->popupMenu(this);
}

void COptionMenu::reportChoice(COptionMenu* owner, int index) {
    if (!owner) return;
    const CMenuItem* item = owner->getEntry(index);
    // An entry that cannot be chosen is ignored and the open state stays as it was. An index with
    // no entry passes this test: the menu closes below, but no choice is recorded.
    if (item && (!item->isEnabled() || item->isSeparator() || item->getSubmenu())) return;
    open = false;
    setDirty(true);
    if (CFrame* frame = getFrame()) frame->closeMenu(this);
    if (!item) return;
    lastItemMenu = owner;
    lastItemIndex = index;
    owner->lastResult = index;
    owner->setValue(static_cast<float>(index));
    if (owner->style & kCheckStyle) {
        // Both bits are compared, since a plain test for non-zero would also match single check
        // style. Ticks are left alone here; only the current entry moves.
        if ((owner->style & kMultipleCheckStyle) == kMultipleCheckStyle) {
            owner->current = index;
        } else {
            owner->setCurrent(index);
        }
    } else {
        owner->current = index;
    }
    // The menu holding the entry reports it; a submenu without a listener
    // reports through the menus it hangs from.
    COptionMenu* reporter = owner;
    while (!reporter->getListener() && reporter->parentMenu) reporter = reporter->parentMenu;
    // Called last, so the listener already finds the new value, the last result and the last item
    // menu in place. When the reporter is not the owner, the value was set on the owner, not on
    // the reporter.
    reporter->valueChanged();
}

void COptionMenu::reportDismissed() {
    open = false;
    setDirty(true);
    if (CFrame* frame = getFrame()) frame->closeMenu(this);
}

}  // namespace ostinar
