#pragma once
// What the plug-in object asks of its MIDI control-map state: the id of the
// configuration that travels in the host chunk, and selecting one by id when a
// chunk is restored. The control-map subsystem provides the implementation
// through createControlMapAccess; the plug-in object knows only this interface.

#include <cstdint>
#include <filesystem>
#include <memory>

namespace ostinar {

class ControlMapAccess {
 public:
  virtual ~ControlMapAccess() = default;
  // This instance's current configuration: true with its id (-1 for one that
  // was never saved), false when none is current.
  virtual bool currentConfigurationId(int32_t& id) const = 0;
  // The process-wide repository's current configuration, as above.
  virtual bool repositoryCurrentId(int32_t& id) const = 0;
  // Makes the configuration with that id current for this instance; a missing
  // id selects the empty configuration.
  virtual void selectConfigurationById(int32_t id) = 0;
};

// The control-map state of a new instance, with the repository's folder.
std::unique_ptr<ControlMapAccess> createControlMapAccess(const std::filesystem::path& controlFolder);

}  // namespace ostinar
