#pragma once

// Told by the shared preset store after each change of the library, on the
// thread that made it, and never while the store's tree is locked, so a
// listener may read the store from its callbacks.

namespace ostinar {

class PresetTreeListener {
public:
    virtual ~PresetTreeListener() = default;
    virtual void banksChanged() = 0;
    virtual void subBanksChanged() = 0;
    virtual void presetsChanged() = 0;
};

}  // namespace ostinar
