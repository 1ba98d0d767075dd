#pragma once
// Stand-in for the MIDI control-map state until the control maps are built:
// neither the instance nor the repository has a current configuration, and a
// selection by id leaves it so (every id names the empty configuration). With
// no configuration no controller is mapped, nothing is learned and no NRPN is
// parsed; it keeps count of what reached it so the plug-in's routing can be
// checked.

#include <atomic>
#include <string>
#include <vector>

#include "plugin/control_map_access.h"

namespace ostinar {

class NoControlMap final : public ControlMapAccess {
public:
    bool currentConfigurationId(int32_t& /*id*/) const override { return false; }
    bool repositoryCurrentId(int32_t& /*id*/) const override { return false; }
    void selectConfigurationById(int32_t id) override { lastSelectedId_ = id; }

    // The template import's configuration, kept as it was given.
    struct Assignment {
        int type;
        int controllerId;
        int32_t parameterId;
    };
    void createConfiguration(const std::string& name) override {
        configurationName_ = name;
        assignments_.clear();
    }
    void assign(int type, int controllerId, int32_t parameterId) override {
        assignments_.push_back({type, controllerId, parameterId});
    }
    void saveCurrentConfiguration() override { ++saves_; }
    const std::string& configurationName() const { return configurationName_; }
    const std::vector<Assignment>& assignments() const { return assignments_; }
    int configurationSaves() const { return saves_; }

    bool handleNrpnController(int, int, MidiNRPNListener&) override { return false; }
    bool isLearning() const override { return learning_.load(); }
    void learn(int type, int controllerId, float value) override {
        store(learned_, type, controllerId, value);
    }
    void handleControlValue(int type, int controllerId, float value) override {
        store(lastValue_, type, controllerId, value);
        values_.fetch_add(1);
    }
    void tick(ControlMapHandler&) override { ticks_.fetch_add(1); }

    // The id of the last selection asked for, -1 before the first.
    int32_t lastSelectedId() const { return lastSelectedId_; }

    // What reached the map: the last controller value (type 0 before the first)
    // and the last one offered for learning, the count of values and of ticks.
    struct ControlValue {
        int type = 0;
        int controllerId = 0;
        float value = 0.0f;
    };
    ControlValue lastValue() const { return load(lastValue_); }
    ControlValue lastLearned() const { return load(learned_); }
    long valueCount() const { return values_.load(); }
    long tickCount() const { return ticks_.load(); }
    void setLearning(bool on) { learning_.store(on); }

private:
    int32_t lastSelectedId_ = -1;
    std::string configurationName_;
    std::vector<Assignment> assignments_;
    int saves_ = 0;
    std::atomic<bool> learning_{false};
    struct AtomicValue {
        std::atomic<int> type{0};
        std::atomic<int> controllerId{0};
        std::atomic<float> value{0.0f};
    };
    static void store(AtomicValue& to, int type, int controllerId, float value) {
        to.type.store(type);
        to.controllerId.store(controllerId);
        to.value.store(value);
    }
    static ControlValue load(const AtomicValue& from) {
        return {from.type.load(), from.controllerId.load(), from.value.load()};
    }
    AtomicValue lastValue_;
    AtomicValue learned_;
    std::atomic<long> values_{0};
    std::atomic<long> ticks_{0};
};

}  // namespace ostinar
