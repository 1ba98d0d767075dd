/*
 * Answers calls for parameter changes out of queues built beforehand by setMaxParameters. The
 * first mUsed entries of mQueues are the ones in use: addParameterData finds or claims a queue
 * there, and getParameterData reads them back by index. Points enter a claimed queue through
 * addPoint and leave through getPoint in time order.
 */
#include "platform/vst3/parameter_changes.h"

#include "platform/vst3/event_list.h"

namespace ostinar::vst3 {

using namespace Steinberg;

// These objects live as members of their host; the count only answers the
// interface, it never deletes them.
IMPLEMENT_FUNKNOWN_METHODS(EventList, Vst::IEventList, Vst::IEventList::iid)
IMPLEMENT_FUNKNOWN_METHODS(ParamValueQueue, Vst::IParamValueQueue, Vst::IParamValueQueue::iid)
IMPLEMENT_FUNKNOWN_METHODS(ParameterChanges, Vst::IParameterChanges, Vst::IParameterChanges::iid)

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
    if (index < 0 || std::size_t(index) >= mPoints.size()) return kInvalidArgument;
    sampleOffset = mPoints[std::size_t(index)].offset;
    value = mPoints[std::size_t(index)].value;
    return kResultOk;
}

// With offsets 0 and 64 held, adding 32 steps at from 2 down to 1 and inserts there, so index
// becomes 1.
tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
    // Points stay in time order; one at an offset already held replaces it.
    std::size_t at = mPoints.size();
    while (at > 0 && mPoints[at - 1].offset > sampleOffset) --at;
    if (at > 0 && mPoints[at - 1].offset == sampleOffset) {
        mPoints[at - 1].value = value;
        index = int32(at - 1);
        return kResultOk;
    }
    // Tested after the replacement above, so a full queue still takes a new value for an offset it
    // holds.
    if (mPoints.size() == mPoints.capacity()) return kResultFalse;
    mPoints.insert(mPoints.begin() + std::ptrdiff_t(at), Point{sampleOffset, value});
    index = int32(at);
    return kResultOk;
}

ParameterChanges::~ParameterChanges() {
    for (ParamValueQueue* queue : mQueues) delete queue;
}

// Every queue is deleted and made anew, so pointers handed out earlier must no longer be in use.
void ParameterChanges::setMaxParameters(int parameters, int points) {
    for (ParamValueQueue* queue : mQueues) delete queue;
    mQueues.clear();
    mUsed = 0;
    for (int i = 0; i < parameters; ++i) mQueues.push_back(new ParamValueQueue(points));
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    return index >= 0 && index < mUsed ? mQueues[std::size_t(index)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    for (int32 i = 0; i < mUsed; ++i) {
        if (mQueues[std::size_t(i)]->getParameterId() == id) {
            index = i;
            return mQueues[std::size_t(i)];
        }
    }
    if (std::size_t(mUsed) == mQueues.size()) return nullptr;
    index = mUsed;
    // clear only sets mUsed to 0, so a queue claimed again still holds its old points until this
    // reset.
    mQueues[std::size_t(mUsed)]->reset(id);
    return mQueues[std::size_t(mUsed++)];
}

}  // namespace ostinar::vst3
