// The hosted VST 2.4 plug-in's editor inside the AAX host's window: opened
// on the container's native window, idled by the host's timer, and the AAX
// window sized to the editor's rectangle once after each opening.
#include "platform/aax/aax_gui.h"
#include "plugshell/log_shapes.h"
#include "plugshell/vst2/fake_host_vst2.h"

namespace ostinar {

namespace {

// The editor's rectangle, or null when the plug-in gives none.
ERect* EditorRect(AEffect* effect) {
    ERect* rect = nullptr;
    effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f);
    return rect;
}

}  // namespace

void CFakeHostVST2::OpenEditor(AAX_IViewContainer* container) {
    mResizePending = true;
    mViewContainer = container;
    if (mEffect == nullptr || container == nullptr) return;
    EditorRect(mEffect);
    Dispatch(effCanDo, 0, 0, const_cast<char*>("hasCockosViewAsConfig"));
    Dispatch(effEditOpen, 0, 0, container->GetPtr());
}

void CFakeHostVST2::CloseEditor() {
    if (mEffect != nullptr) {
        PlugshellLog()->Info("gui", PLUGSHELL_SHORT_TRACE, "HOST> Close editor...");
        Dispatch(effEditClose);
    }
    mViewContainer = nullptr;
    mResizePending = false;
}

void CFakeHostVST2::GetViewSize(float& width, float& height) {
    if (mEffect == nullptr) return;
    PlugshellLog()->Info("gui", PLUGSHELL_SHORT_TRACE, "Ask Get View Size...");
    const ERect* rect = EditorRect(mEffect);
    PlugshellLog()->Assert(rect != nullptr, "eRect != 0", __LINE__, SourceFileName(__FILE__), "gui");
    if (rect == nullptr) return;
    width = static_cast<float>(rect->right - rect->left);
    height = static_cast<float>(rect->bottom - rect->top);
    PlugshellLog()->Info("gui", "VST2 Get View Size Width = ", width, " - Height = ", height);
    PlugshellLog()->Debug("gui", PLUGSHELL_NAMED("eRect->bottom"), rect->bottom,
                          PLUGSHELL_NAMED("eRect->top"), rect->top, PLUGSHELL_NAMED("eRect->right"),
                          rect->right, PLUGSHELL_NAMED("eRect->left"), rect->left);
}

int CFakeHostVST2::TimerWakeup() {
    if (mEffect == nullptr) return 0;
    Dispatch(effEditIdle);
    if (!mResizePending || mViewContainer == nullptr) return 0;
    const ERect* rect = EditorRect(mEffect);
    PlugshellLog()->Assert(rect != nullptr, "eRect != 0", __LINE__, SourceFileName(__FILE__), "gui");
    if (rect == nullptr) return 0;
    const int height = rect->bottom - rect->top;
    const int width = rect->right - rect->left;
    PlugshellLog()->Info("gui", "VST2 - TimerWakeup set view size to ", height, "x", width);
    mViewContainer->SetViewSize(AAX_Point{static_cast<float>(height), static_cast<float>(width)});
    mResizePending = false;
    return 0;
}

}  // namespace ostinar
