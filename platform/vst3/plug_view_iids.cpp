// The interface ids of a plug-in's view and its frame: no source that comes
// with the SDK's headers in the package defines them.
#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg {

DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)

}  // namespace Steinberg
