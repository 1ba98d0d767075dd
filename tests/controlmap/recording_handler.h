#pragma once
// A ControlMapHandler that remembers what the smoother sent and answers the
// present value of every parameter from its own table.

#include <map>
#include <utility>
#include <vector>

#include "controlmap/control_map_handler.h"

namespace ostinar::test {

class RecordingHandler : public ControlMapHandler {
public:
    void setMappedParameter(ParameterId id, float value) override {
        sent.emplace_back(id, value);
        present[id] = value;
    }
    float getMappedParameter(ParameterId id) override {
        const auto at = present.find(id);
        return at == present.end() ? 0.0f : at->second;
    }

    std::vector<std::pair<ParameterId, float>> sent;
    std::map<ParameterId, float> present;
};

}  // namespace ostinar::test
