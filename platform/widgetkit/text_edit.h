// A one-line text field. Clicking it opens the system's text field over it
// (windowed frames); the edit ends with Return or a click elsewhere, and the
// listener is told of the new text.
#pragma once

#include <string>

#include "platform/widgetkit/color.h"
#include "platform/widgetkit/view.h"

namespace ostinar {

class CFontDesc;

class CTextEdit : public CControl {
public:
    CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text = "",
              CBitmap* background = nullptr, long style = 0);
    ~CTextEdit() override;

    void setText(const std::string& newText);
    const std::string& getText() const { return text; }
    void setFont(CFontDesc* font);
    CFontDesc* getFont() const { return font; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    void takeFocus() override;
    void looseFocus() override;
    bool isEditing() const { return editing; }

    // The system field ended with this text: stored, and the listener told.
    void commitText(const std::string& newText);

private:
    std::string text;
    long style;
    CFontDesc* font = nullptr;  // remembered
    CColor fontColor = kWhiteCColor;
    bool editing = false;
};

}  // namespace ostinar
