#pragma once

// Plugshell's editor object. It has no interface of its own: it opens the
// hosted plug-in's editor in the window the AAX host gives it, reports the
// editor's size and passes the host's timer on to the fake host, which
// idles the editor and sizes the host's window to it once after opening.

#include "platform/aax/aax_gui.h"
#include "plugshell/fake_host.h"

namespace ostinar {

class CWrapperGUI : public AAX_CEffectGUI {
public:
    // The factory the description registers.
    static AAX_CEffectGUI* Create();

    CWrapperGUI();
    ~CWrapperGUI() override;

    // The editor's width and height; the point stays as it is without a
    // hosted plug-in.
    AAX_Result GetViewSize(AAX_Point* size) const override;
    AAX_Result TimerWakeup() override;

protected:
    void CreateViewContents() override;
    void CreateViewContainer() override;
    void DeleteViewContainer() override;

private:
    // The instance's fake host, borrowed from its parameters object once
    // the window is there.
    IFakeHost* mFakeHost = nullptr;
};

}  // namespace ostinar
