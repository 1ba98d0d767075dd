/*
 * Turns an option menu and its submenus into one JUCE pop-up and maps JUCE's numeric answer back
 * to a menu and an entry index. build() fills the target table while it walks the entries and
 * deliver() reads it, so an answer fits only the latest build. Menus are held through weak tokens,
 * so a pending pop-up keeps none of them alive.
 */
#include "platform/widgetkit/menu_popup.h"

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/option_menu.h"

namespace ostinar {

namespace {

COptionMenu* alive(const std::weak_ptr<const COptionMenu*>& token) {
    const auto held = token.lock();
    return held ? const_cast<COptionMenu*>(*held) : nullptr;
}

}  // namespace

MenuPopup::MenuPopup(COptionMenu& menu) : root(menu.lifeToken()) {}

juce::PopupMenu MenuPopup::build() {
    targets.clear();
    juce::PopupMenu popup;
    if (COptionMenu* menu = alive(root)) add(popup, *menu);
    return popup;
}

void MenuPopup::add(juce::PopupMenu& popup, COptionMenu& menu) {
    const int perColumn = menu.getNbItemsPerColumn();
    for (int i = 0; i < menu.getNbEntries(); ++i) {
        // Separators and headings count towards a column too: with 10 per column, breaks come
        // before entries 10 and 20.
        if (perColumn > 0 && i > 0 && i % perColumn == 0) popup.addColumnBreak();
        const CMenuItem* entry = menu.getEntry(i);
        const juce::String title = juce::String::fromUTF8(entry->getTitle().c_str());
        if (entry->isSeparator()) {
            popup.addSeparator();
            continue;
        }
        if (entry->isTitle()) {
            popup.addSectionHeader(title);
            continue;
        }
        juce::PopupMenu::Item item(title);
        item.isEnabled = entry->isEnabled();
        item.isTicked = entry->isChecked();
        if (const CBitmap* icon = entry->getIcon(); icon && icon->isLoaded()) {
            auto drawable = std::make_unique<juce::DrawableImage>();
            drawable->setImage(icon->image());
            item.image = std::move(drawable);
        }
        if (COptionMenu* sub = entry->getSubmenu()) {
            juce::PopupMenu inner;
            add(inner, *sub);
            item.subMenu = std::make_unique<juce::PopupMenu>(std::move(inner));
        } else {
            // Numbers run from 1 across the whole tree, leaving 0 for a dismissal. For A, a
            // submenu with B and C, then D, they are 1, 2, 3 and 4; the submenu's own entry gets
            // none.
            targets.push_back({menu.lifeToken(), i});
            item.itemID = static_cast<int>(targets.size());
        }
        popup.addItem(std::move(item));
    }
}

void MenuPopup::deliver(int result) const {
    COptionMenu* menu = alive(root);
    if (!menu) return;
    if (result <= 0 || result > static_cast<int>(targets.size())) {
        menu->reportDismissed();
        return;
    }
    const Target& target = targets[static_cast<std::size_t>(result - 1)];
    // The submenu may have gone while the root lives on; the root is then told of a dismissal, so
    // it does not stay marked open.
    if (COptionMenu* owner = alive(target.menu)) {
        menu->reportChoice(owner, target.index);
    } else {
        menu->reportDismissed();
    }
}

}  // namespace ostinar
