// Mouse buttons and modifier keys as one bit set, and what a view answers to
// a mouse event.
#pragma once

namespace ostinar {

enum CButton : long {
    kLButton = 1 << 0,
    kMButton = 1 << 1,
    kRButton = 1 << 3,
    kShift = 1 << 4,
    kControl = 1 << 5,
    kAlt = 1 << 6,
    kDoubleClick = 1 << 7,
};

enum CMouseEventResult {
    kMouseEventNotHandled = 0,
    kMouseEventHandled,
    // The press was taken but the view wants neither moves nor the release.
    kMouseDownEventHandledButDontNeedMovedOrUpEvents,
};

}  // namespace ostinar
