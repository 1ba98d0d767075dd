// Option menus: a control that shows its current entry (unless asked not
// to) and pops up a list of entries when clicked. Entries may be disabled
// headings, separators, checked, carry an icon or open a submenu. The menu
// that holds the chosen entry takes the entry's index as its value and tells
// its listener (or, without one, the listener of the menu it hangs from).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgetkit/color.h"
#include "platform/widgetkit/view.h"

namespace ostinar {

class COptionMenu;
class CFontDesc;

class CMenuItem : public CBaseObject {
public:
    enum Flags : int {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kTitle = 1 << 1,
        kChecked = 1 << 2,
        kSeparator = 1 << 3,
    };

    explicit CMenuItem(std::string title, int flags = kNoFlags, CBitmap* icon = nullptr,
                       COptionMenu* submenu = nullptr);
    ~CMenuItem() override;

    const std::string& getTitle() const { return title; }
    void setTitle(std::string t) { title = std::move(t); }
    int getFlags() const { return flags; }
    void setEnabled(bool state) { setFlag(kDisabled, !state); }
    bool isEnabled() const { return !(flags & kDisabled); }
    void setChecked(bool state) { setFlag(kChecked, state); }
    bool isChecked() const { return flags & kChecked; }
    bool isSeparator() const { return flags & kSeparator; }
    bool isTitle() const { return flags & kTitle; }
    void setIcon(CBitmap* icon);
    CBitmap* getIcon() const { return icon; }
    void setSubmenu(COptionMenu* menu);
    COptionMenu* getSubmenu() const { return submenu; }

private:
    void setFlag(int flag, bool state) { flags = state ? (flags | flag) : (flags & ~flag); }

    std::string title;
    int flags;
    CBitmap* icon = nullptr;         // remembered
    COptionMenu* submenu = nullptr;  // remembered

    friend class COptionMenu;
};

enum COptionMenuStyle : long {
    kCheckStyle = 1 << 0,
    kMultipleCheckStyle = (1 << 10) | kCheckStyle,
    kNoTextStyle = 1 << 11,
};

class COptionMenu : public CControl {
public:
    COptionMenu(const CRect& size, CControlListener* listener, long tag, CBitmap* background = nullptr,
                CBitmap* backgroundWhenOpen = nullptr, long style = 0);
    ~COptionMenu() override;

    // Takes over the caller's reference. "-" as a title adds a separator.
    CMenuItem* addEntry(CMenuItem* item);
    CMenuItem* addEntry(const std::string& title, int flags = CMenuItem::kNoFlags);
    CMenuItem* addEntry(COptionMenu* submenu, const std::string& title);
    CMenuItem* addSeparator();
    void removeAllEntry();
    int getNbEntries() const { return static_cast<int>(entries.size()); }
    CMenuItem* getEntry(int index) const;
    bool checkEntry(int index, bool state);

    // The entry shown (and checked in check style); -1 for none.
    bool setCurrent(int index);
    int getCurrent() const { return current; }
    // The last chosen entry of this menu, and the menu (this or a submenu)
    // and entry of the last choice made anywhere under it.
    int getLastResult() const { return lastResult; }
    COptionMenu* getLastItemMenu(int& index) const;

    long getStyle() const { return style; }
    // Long menus pop up in columns of this many entries; 0: one column.
    void setNbItemsPerColumn(int count) { itemsPerColumn = count > 0 ? count : 0; }
    int getNbItemsPerColumn() const { return itemsPerColumn; }
    void setFont(CFontDesc* font);
    void setFontColor(const CColor& color) { fontColor = color; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    // Pops the menu up through the frame.
    void takeFocus() override;

    // Reports the choice of entry `index` of `owner` (this menu or one of its
    // submenus), as the pop-up does when the user picks an entry; closes it.
    void reportChoice(COptionMenu* owner, int index);
    // The pop-up closed without a choice.
    void reportDismissed();
    bool isOpen() const { return open; }

    // Lives as long as the menu: pop-ups that answer later check it first.
    std::weak_ptr<const COptionMenu*> lifeToken() const { return alive; }

private:
    std::vector<CMenuItem*> entries;
    long style;
    CBitmap* openBackground = nullptr;  // remembered
    CFontDesc* font = nullptr;          // remembered
    CColor fontColor = kWhiteCColor;
    int current = -1;
    int itemsPerColumn = 0;
    int lastResult = -1;
    COptionMenu* lastItemMenu = nullptr;
    int lastItemIndex = -1;
    COptionMenu* parentMenu = nullptr;  // the menu this one hangs from while it is a submenu
    bool open = false;
    std::shared_ptr<const COptionMenu*> alive;

    friend class CMenuItem;
};

}  // namespace ostinar
