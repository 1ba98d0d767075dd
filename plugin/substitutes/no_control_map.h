#pragma once
// Stand-in for the MIDI control-map state until the control maps are built:
// neither the instance nor the repository has a current configuration, and a
// selection by id leaves it so (every id names the empty configuration).

#include "plugin/control_map_access.h"

namespace ostinar {

class NoControlMap final : public ControlMapAccess {
 public:
  bool currentConfigurationId(int32_t& /*id*/) const override { return false; }
  bool repositoryCurrentId(int32_t& /*id*/) const override { return false; }
  void selectConfigurationById(int32_t id) override { lastSelectedId_ = id; }

  // The id of the last selection asked for, -1 before the first.
  int32_t lastSelectedId() const { return lastSelectedId_; }

 private:
  int32_t lastSelectedId_ = -1;
};

}  // namespace ostinar
