#pragma once

// The parameter changes a VST 3 host hands a processor (and receives from
// it): one queue per parameter at most, each with room for a fixed number
// of points, all made when the host sets up, so the audio thread never
// allocates. A point past a full queue, or a parameter past the last queue,
// is refused.

#include <vector>

#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace ostinar::vst3 {

class ParamValueQueue : public Steinberg::Vst::IParamValueQueue {
public:
    explicit ParamValueQueue(int capacity) { mPoints.reserve(std::size_t(capacity)); }
    virtual ~ParamValueQueue() = default;

    void reset(Steinberg::Vst::ParamID id) {
        mId = id;
        mPoints.clear();
    }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return mId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return Steinberg::int32(mPoints.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    DECLARE_FUNKNOWN_METHODS

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::Vst::ParamID mId = 0;
    std::vector<Point> mPoints;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges {
public:
    ParameterChanges() = default;
    virtual ~ParameterChanges();

    // Room for `parameters` queues of `points` points each; host thread only.
    void setMaxParameters(int parameters, int points = 16);
    void clear() { mUsed = 0; }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return mUsed; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    DECLARE_FUNKNOWN_METHODS

private:
    std::vector<ParamValueQueue*> mQueues;
    Steinberg::int32 mUsed = 0;
};

}  // namespace ostinar::vst3
