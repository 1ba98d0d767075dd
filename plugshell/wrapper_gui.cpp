#include "plugshell/wrapper_gui.h"

#include "plugshell/log_shapes.h"
#include "plugshell/plugshell_parameters.h"

namespace ostinar {

AAX_CEffectGUI* CWrapperGUI::Create() {
    PlugshellLog()->Debug("gui", "create gui aax callback");
    return new CWrapperGUI();
}

CWrapperGUI::CWrapperGUI() { PlugshellLog()->Debug("gui", "CWrapperGUI::CTOR"); }

CWrapperGUI::~CWrapperGUI() {
    PlugshellLog()->Debug("gui", "CWrapperGUI::DTOR");
    mFakeHost = nullptr;
}

void CWrapperGUI::CreateViewContents() { PlugshellLog()->Debug("gui", "CWrapperGUI::CreateViewContents"); }

void CWrapperGUI::CreateViewContainer() {
    PlugshellLog()->Debug("gui", "CWrapperGUI::CreateViewContainer");
    // Any other parameters object leaves the view empty.
    auto* parameters = dynamic_cast<Plugshell_Parameters*>(GetEffectParameters());
    mFakeHost = parameters == nullptr ? nullptr : parameters->GetFakeHost();
    if (mFakeHost != nullptr) mFakeHost->OpenEditor(GetViewContainer());
}

void CWrapperGUI::DeleteViewContainer() {
    PlugshellLog()->Debug("gui", "CWrapperGUI::DeleteViewContainer");
    if (mFakeHost != nullptr) mFakeHost->CloseEditor();
}

AAX_Result CWrapperGUI::GetViewSize(AAX_Point* size) const {
    PlugshellLog()->Debug("gui", "CWrapperGUI::GetViewSize");
    if (mFakeHost != nullptr && size != nullptr) mFakeHost->GetViewSize(size->horz, size->vert);
    return AAX_SUCCESS;
}

AAX_Result CWrapperGUI::TimerWakeup() {
    if (mFakeHost != nullptr) mFakeHost->TimerWakeup();
    return AAX_SUCCESS;
}

}  // namespace ostinar
