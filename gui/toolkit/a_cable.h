// Jacks: the widgets at the two ends of a patch cable. An input jack stands
// for one input of the engine and is bound to that input's cable parameter;
// an output jack stands for one engine output and gives its colour to every
// cable leaving it. A jack never changes a connection itself: every cable
// gesture (press, drag, release, menu) goes to the connection manager, which
// changes cable parameters through the instrument interface.
//
// Positions handed to the manager are in root-panel coordinates, which is
// where the cables are drawn.
#pragma once

#include <string>

#include "gui/toolkit/a_knob.h"

namespace ostinar {

class CableConnectionManager;
class CBitmap;
class InstrumentInterface;
struct JackStyle;

// One bit per kind of jack; every jack of the front panel has exactly one.
enum JackFamily : int { kSignalJack = 1, kTriggerJack = 2, kSyncJack = 4 };

// The colour of an output jack and of the cables leaving it.
enum CableColour : int { kRedCable = 1, kYellowCable = 2, kGreenCable = 3, kBlueCable = 4, kWhiteCable = 5 };

class ACable : public AAssignableComponent {
public:
    ACable(JackStyle* style, InstrumentInterface* instrument, int id, const std::string& name, int families,
           bool assignable);

    std::string getName() const { return name; }
    std::string getModuleName() const { return moduleName; }
    void setModuleName(const std::string& module) { moduleName = module; }
    int getFamilies() const { return families; }
    // The cable parameter of an input, the output jack number of an output.
    int getId() const { return id; }
    bool isHighlighted() const { return highlighted; }
    // The manager lights the possible partners while a cable is dragged.
    virtual void setHighlighted(bool state);
    // The jack's centre, where cables end (root-panel coordinates).
    CPoint centre();

    // The pointer follows the cable being dragged; the release drops it.
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;

protected:
    // A local point in root-panel coordinates.
    CPoint toRoot(int localX, int localY);
    void drawBackgroundUnder(CDrawContext* context, int x, int y);
    void drawImage(CDrawContext* context, CBitmap* image, int x, int y, const CPoint& source);
    // The partner highlight; `grow` widens the outline by one pixel.
    void drawHighlight(CDrawContext* context, int x, int y, int grow);

    InstrumentInterface* instrument;
    CableConnectionManager* manager;
    JackStyle* style;
    int id;
    std::string name;
    std::string moduleName;
    int families;
    bool highlighted = false;
};

}  // namespace ostinar
