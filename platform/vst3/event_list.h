#pragma once

// The event list a VST 3 host hands a processor, with room for a fixed
// number of events made when the host sets up: adding to a full list is
// refused, so the audio thread never allocates. The VST 3 interface
// headers give only the interface; this is the host's object behind it.

#include <vector>

#include "pluginterfaces/vst/ivstevents.h"

namespace ostinar::vst3 {

class EventList : public Steinberg::Vst::IEventList {
public:
    explicit EventList(int capacity) { mEvents.reserve(std::size_t(capacity)); }
    virtual ~EventList() = default;

    void clear() { mEvents.clear(); }

    Steinberg::int32 PLUGIN_API getEventCount() override { return Steinberg::int32(mEvents.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override {
        if (index < 0 || std::size_t(index) >= mEvents.size()) return Steinberg::kInvalidArgument;
        e = mEvents[std::size_t(index)];
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override {
        if (mEvents.size() == mEvents.capacity()) return Steinberg::kResultFalse;
        mEvents.push_back(e);
        return Steinberg::kResultOk;
    }

    DECLARE_FUNKNOWN_METHODS

private:
    std::vector<Steinberg::Vst::Event> mEvents;
};

}  // namespace ostinar::vst3
