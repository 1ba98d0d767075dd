// Test doubles for the widget toolkit: an instrument that keeps parameter
// values and records what widgets tell it, a panel that paints a flat colour
// behind its children and counts its paints, a component that records the
// events it receives, and knobs on a clock the test sets.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/instrument_interface.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/events.h"

namespace ostinar::test {

// The base's forwarding to a plug-in (or none), with the learn operations
// that the editor adds left empty.
class NoLearnInstrument : public InstrumentInterface {
public:
    explicit NoLearnInstrument(VstInstInterface* plugin) : InstrumentInterface(plugin) {}
    void assignController(int, int, int) override {}
    void unassign(int) override {}
    int assignedType(int) override { return 0; }
    int assignedController(int) override { return -1; }
    void setMin(float) override {}
    void setMax(float) override {}
    float getMin(int, int, int) override { return 0.0f; }
    float getMax(int, int, int) override { return 1.0f; }
    bool isLearning() override { return false; }
    void beginLearn(int) override {}
    void endLearn() override {}
    void showLearnMenu(APanel*, const CPoint&, int) override {}
    void showLearnMenu(AComponent*, int) override {}
    void closeLearnMenu() override {}
};

class FakeInstrument : public NoLearnInstrument {
public:
    FakeInstrument() : NoLearnInstrument(nullptr) {}

    // What the plug-in does: store, then tell the editor's receptors.
    void setParameter(int id, float value) override {
        values[id] = value;
        log.push_back("set " + std::to_string(id));
        if (getGui()) getGui()->parameterChanged(id, value);
    }
    float getParameter(int id) override {
        auto it = values.find(id);
        return it == values.end() ? 0.0f : it->second;
    }
    std::string longName(int id) override {
        return names.count(id) ? names[id] : "Param " + std::to_string(id);
    }
    std::string displayText(int id) override { return std::to_string(getParameter(id)).substr(0, 4); }
    bool isLearnable(int id) override { return id < 412; }
    void beginEdit(int id) override { log.push_back("begin " + std::to_string(id)); }
    void endEdit(int id) override { log.push_back("end " + std::to_string(id)); }
    int knobMode() override { return mode; }
    bool hoverPopupsEnabled() override { return hoverPopups; }
    bool clickPopupsEnabled() override { return clickPopups; }

    bool isLearning() override { return learning; }
    void beginLearn(int param) override { log.push_back("learn " + std::to_string(param)); }
    void showLearnMenu(AComponent*, int param) override { log.push_back("menu " + std::to_string(param)); }
    using NoLearnInstrument::showLearnMenu;

    std::map<int, float> values;
    std::map<int, std::string> names;
    std::vector<std::string> log;
    int mode = AKnob::kLinear;
    bool learning = false;
    bool hoverPopups = true;
    bool clickPopups = true;
};

// What an instrument was told besides the parameter sets: edits, learn.
inline std::vector<std::string> editsIn(const FakeInstrument& instrument) {
    std::vector<std::string> out;
    for (const auto& e : instrument.log) {
        if (e.rfind("set", 0) != 0) out.push_back(e);
    }
    return out;
}

// A panel painting `colour` behind its children (blended by alpha).
class ColourPanel : public APanel {
public:
    ColourPanel(InstrumentInterface* i, GuiInterface* g, const CRect& r, CColor c) : APanel(i, g), colour(c) {
        setBounds(r.left, r.top, r.width(), r.height());
    }
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint&, uint8_t alpha) override {
        CColor c = colour;
        c.alpha = static_cast<uint8_t>(c.alpha * alpha / 255);
        context->setFillColor(c);
        context->fillRect(area);
        ++backgroundPaints;
    }
    CColor colour;
    int backgroundPaints = 0;
};

// Fills its rectangle with one colour and records what reaches it.
class Probe : public AComponent {
public:
    Probe(std::string n, const CRect& r, CColor c = kWhiteCColor, bool takes = true)
        : name(std::move(n)), colour(c), takesPress(takes) {
        setBounds(r.left, r.top, r.width(), r.height());
    }
    ~Probe() override {
        if (destroyed) *destroyed += name + ";";
    }
    void draw(CDrawContext* context, int x, int y) override {
        context->setFillColor(colour);
        context->fillRect(CRect(x, y, x + width, y + height));
        ++draws;
    }
    bool mouseDown(int x, int y, long) override { return note("down", x, y), takesPress; }
    bool mouseDragged(int x, int y, long) override { return note("drag", x, y), takesPress; }
    bool mouseUp(int x, int y, long) override { return note("up", x, y), true; }
    bool mouseMoved(int x, int y) override { return note("move", x, y), takesMove; }
    bool mouseExited() override { return note("exit", 0, 0), true; }
    bool mouseWheel(int x, int y, float) override { return note("wheel", x, y), true; }
    bool keyDown(const VstKeyCode&) override { return note("key", 0, 0), takesKey; }
    void focusGained() override {
        AComponent::focusGained();
        note("focus", 0, 0);
    }
    void focusLost() override {
        AComponent::focusLost();
        note("blur", 0, 0);
    }
    void idle() override {
        ++idles;
        if (onIdle) onIdle();
    }
    void note(const std::string& what, int x, int y) {
        if (events)
            events->push_back(
                name + " " + what +
                (what == "down" || what == "drag" || what == "up" || what == "move" || what == "wheel"
                     ? " " + std::to_string(x) + "," + std::to_string(y)
                     : ""));
    }

    std::string name;
    CColor colour;
    bool takesPress;
    bool takesMove = true;
    bool takesKey = false;
    int draws = 0;
    int idles = 0;
    std::vector<std::string>* events = nullptr;
    std::string* destroyed = nullptr;
    std::function<void()> onIdle;
};

// A knob on the test's clock.
template <typename Knob>
class Timed : public Knob {
public:
    using Knob::Knob;
    int64_t clock = 1000;

protected:
    int64_t now() const override { return clock; }
};

}  // namespace ostinar::test
