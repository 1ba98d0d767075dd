#pragma once

// The host's side of an editor: the window it makes for an effect's GUI
// object (a view container whose native window is an X11 window id) and the
// GUI object it creates through the factory the description registered.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/aax/aax_gui.h"

namespace ostinar::test {

class FakeViewContainer : public AAX_IViewContainer {
public:
    explicit FakeViewContainer(std::uintptr_t window,
                               AAX_EViewContainer_Type type = AAX_eViewContainer_Type_X11Window)
        : window_(window), type_(type) {}

    AAX_EViewContainer_Type GetType() override { return type_; }
    void* GetPtr() override { return reinterpret_cast<void*>(window_); }
    AAX_Result SetViewSize(const AAX_Point& size) override {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }

    // Every size the effect asked for, in order.
    std::vector<AAX_Point> sizes;

private:
    std::uintptr_t window_;
    AAX_EViewContainer_Type type_;
};

}  // namespace ostinar::test
