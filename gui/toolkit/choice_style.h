// The style of a choice: its texts with their values, in one of two forms:
// a list of (text, value) items, or a fixed array of texts whose values are
// their indices. Array texts hold at most kTextBytes - 1 bytes; longer texts
// are cut, never written past their buffer.
#pragma once

#include <string>
#include <vector>

#include "platform/widgetkit/color.h"

namespace ostinar {

class CBitmap;
class CFontDesc;

struct ChoiceItem {
    std::string text;
    int value;
};

class ChoiceStyle {
public:
    static constexpr int kTextBytes = 64;

    // Array form of `count` empty texts for the caller to fill with setText.
    ChoiceStyle(int count, CFontDesc* font, int fontSize, int fontStyle, const CColor& textColour,
                const CColor& inactiveTextColour, CBitmap* background = nullptr);
    // Array form over the caller's texts.
    ChoiceStyle(const std::vector<std::string>& texts, CFontDesc* font, int fontSize, int fontStyle,
                const CColor& textColour, const CColor& inactiveTextColour, CBitmap* background = nullptr);
    // Empty list form.
    ChoiceStyle(CFontDesc* font, int fontSize, int fontStyle, const CColor& textColour,
                const CColor& inactiveTextColour, CBitmap* background = nullptr);

    bool isArrayForm() const { return arrayForm; }
    // Array form: sets text `index` (cut to fit); false outside the array.
    bool setText(int index, const std::string& text);
    // List form only; a negative value becomes the item count.
    void addItem(const std::string& text, int value);
    int count() const;
    // Empty outside the entries.
    std::string getText(int index) const;
    // -1 outside the list's entries.
    int valueAt(int index) const;
    // Array form: the value itself; list form: the first item's index with
    // that value, or -1.
    int indexOf(int value) const;

    CFontDesc* font;
    int fontSize;
    int fontStyle;
    CColor textColour;
    CColor inactiveTextColour;
    CBitmap* background;

private:
    ChoiceStyle(bool arrayForm, int count, CFontDesc* font, int fontSize, int fontStyle,
                const CColor& textColour, const CColor& inactiveTextColour, CBitmap* background);

    bool arrayForm;
    std::vector<std::string> texts;  // array form
    std::vector<ChoiceItem> items;   // list form
};

}  // namespace ostinar
