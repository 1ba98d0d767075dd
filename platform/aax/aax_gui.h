#pragma once

// The editor side of an effect: the host creates the effect's GUI object
// through the factory the description registers, initialises it with the
// instance's parameters object, hands it the window it made for the editor
// (the view container) and takes it back before destroying the object. In
// between it asks the view's size and calls TimerWakeup periodically. All
// of it on the host's user-interface thread.

#include <cstdint>

#include "platform/aax/aax_effect_parameters.h"
#include "platform/aax/aax_types.h"

namespace ostinar {

struct AAX_Point {
    float vert;  // height
    float horz;  // width
};

// What kind of native window a container wraps. On Linux it is an X11
// window, whose id GetPtr returns in the pointer's bits, as Linux VST hosts
// pass it to effEditOpen.
enum AAX_EViewContainer_Type : std::int32_t {
    AAX_eViewContainer_Type_NULL = 0,
    AAX_eViewContainer_Type_NSView = 1,
    AAX_eViewContainer_Type_UIView = 2,
    AAX_eViewContainer_Type_HWND = 3,
    AAX_eViewContainer_Type_X11Window = 4,
};

class AAX_IViewContainer {
public:
    virtual ~AAX_IViewContainer() = default;
    virtual AAX_EViewContainer_Type GetType() = 0;
    // The native window.
    virtual void* GetPtr() = 0;
    // Asks the host to make the editor's window this size.
    virtual AAX_Result SetViewSize(const AAX_Point& size) = 0;
};

class AAX_CEffectGUI {
public:
    AAX_CEffectGUI() = default;
    virtual ~AAX_CEffectGUI() = default;
    AAX_CEffectGUI(const AAX_CEffectGUI&) = delete;
    AAX_CEffectGUI& operator=(const AAX_CEffectGUI&) = delete;

    // Once, by the host: keeps the parameters object, then CreateViewContents.
    AAX_Result Initialize(AAX_CEffectParameters* parameters) {
        if (parameters == nullptr) return AAX_ERROR_NULL_OBJECT;
        mEffectParameters = parameters;
        CreateViewContents();
        return AAX_SUCCESS;
    }
    // The host's window for the editor (then CreateViewContainer), or null
    // when it takes the window back (DeleteViewContainer first).
    AAX_Result SetViewContainer(AAX_IViewContainer* container) {
        if (mViewContainer != nullptr) DeleteViewContainer();
        mViewContainer = container;
        if (mViewContainer != nullptr) CreateViewContainer();
        return AAX_SUCCESS;
    }

    virtual AAX_Result GetViewSize(AAX_Point* size) const = 0;
    virtual AAX_Result TimerWakeup() { return AAX_SUCCESS; }

protected:
    virtual void CreateViewContents() = 0;
    virtual void CreateViewContainer() = 0;
    virtual void DeleteViewContainer() = 0;

    AAX_CEffectParameters* GetEffectParameters() const { return mEffectParameters; }
    AAX_IViewContainer* GetViewContainer() const { return mViewContainer; }

private:
    AAX_CEffectParameters* mEffectParameters = nullptr;
    AAX_IViewContainer* mViewContainer = nullptr;
};

}  // namespace ostinar
