/*
 * Keeps the texts of a choice in one of two containers, chosen for good at construction by
 * arrayForm: texts for the array form, items for the list form. Each method tests that flag, so
 * the other container stays empty. An index is an entry's position and a value is what the entry
 * stands for; in the array form the two are the same number.
 */
#include "gui/toolkit/choice_style.h"

#include <algorithm>

namespace ostinar {

namespace {

std::string fitted(const std::string& text) {
    // Keeps the first 63 bytes: a text of 70 loses its last 7, a shorter one comes back whole.
    return text.substr(0, static_cast<std::size_t>(ChoiceStyle::kTextBytes - 1));
}

}  // namespace

// The public constructors all delegate to this one. A negative count is raised to 0 before the
// cast, which would otherwise turn it into an enormous size.
ChoiceStyle::ChoiceStyle(bool array, int count, CFontDesc* f, int size, int face, const CColor& colour,
                         const CColor& inactive, CBitmap* bg)
    : font(f),
      fontSize(size),
      fontStyle(face),
      textColour(colour),
      inactiveTextColour(inactive),
      background(bg),
      arrayForm(array),
      texts(static_cast<std::size_t>(std::max(count, 0))) {}

ChoiceStyle::ChoiceStyle(int count, CFontDesc* f, int size, int face, const CColor& colour,
                         const CColor& inactive, CBitmap* bg)
    : ChoiceStyle(true, count, f, size, face, colour, inactive, bg) {}

ChoiceStyle::ChoiceStyle(const std::vector<std::string>& given, CFontDesc* f, int size, int face,
                         const CColor& colour, const CColor& inactive, CBitmap* bg)
    : ChoiceStyle(true, static_cast<int>(given.size()), f, size, face, colour, inactive, bg) {
    for (std::size_t i = 0; i < given.size(); ++i) texts[i] = fitted(given[i]);
}

ChoiceStyle::ChoiceStyle(CFontDesc* f, int size, int face, const CColor& colour, const CColor& inactive,
                         CBitmap* bg)
    : ChoiceStyle(false, 0, f, size, face, colour, inactive, bg) {}

bool ChoiceStyle::setText(int index, const std::string& text) {
    if (!arrayForm || index < 0 || index >= count()) return false;
    texts[static_cast<std::size_t>(index)] = fitted(text);
    return true;
}

void ChoiceStyle::addItem(const std::string& text, int value) {
    if (arrayForm) return;
    // The size is read before the push, so a third item added with -1 gets the value 2, its own
    // index.
    items.push_back({text, value < 0 ? static_cast<int>(items.size()) : value});
}

int ChoiceStyle::count() const { return static_cast<int>(arrayForm ? texts.size() : items.size()); }

std::string ChoiceStyle::getText(int index) const {
    if (index < 0 || index >= count()) return {};
    const auto i = static_cast<std::size_t>(index);
    return arrayForm ? texts[i] : items[i].text;
}

int ChoiceStyle::valueAt(int index) const {
    // No range check here: index 7 of a three-text array gives 7, although getText(7) is empty.
    if (arrayForm) return index;
    return index >= 0 && index < count() ? items[static_cast<std::size_t>(index)].value : -1;
}

int ChoiceStyle::indexOf(int value) const {
    if (arrayForm) return value;
    const auto it =
        std::find_if(items.begin(), items.end(), [value](const ChoiceItem& i) { return i.value == value; });
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

}  // namespace ostinar
