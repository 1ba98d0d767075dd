#pragma once
// One plug-in instance's view of the control maps: which configuration it
// follows (a stored one or the unnamed one, owned by the shared repository),
// and the smoother through which that configuration's controller values
// reach the instance's parameters. It holds a counted reference to the
// repository for its whole life, so the first state creates the repository
// and the last one writes it back.
//
// The process-wide state lock (controlMapStateLock) guards the current
// configuration and the smoother of every state. The MIDI and audio paths only
// try it and drop their value or tick when it is busy; everything else waits
// for it. It is taken before the repository lock and the map lock, never
// after them.

#include <juce_core/juce_core.h>

#include "controlmap/control_map.h"
#include "controlmap/control_map_repository.h"
#include "controlmap/parameter_smoother.h"
#include "controlmap/refcounted_singleton.h"

namespace ostinar {

class ControlMapState {
public:
    using Repository = RefCountedSingleton<ControlMapRepository>;

    ControlMapState();
    ControlMapState(const ControlMapState&) = delete;
    ControlMapState& operator=(const ControlMapState&) = delete;

    ControlMapRepository& repository() { return *repository_; }

    // ---- Selection; each resets the smoother from the new configuration ----
    // A name that is not stored selects the unnamed configuration.
    void selectConfiguration(const juce::String& name);
    // The configuration with that id; an id none has selects the unnamed one.
    void selectConfigurationById(int id);
    // A new empty configuration of that name (with a fresh id) becomes
    // current; one already stored under the name is selected and emptied.
    void createConfiguration(const juce::String& name);
    // Keeps the current configuration's contents in the repository.
    void saveCurrentConfiguration();

    ControlMap* repositoryCurrent() { return repository_->current(); }
    // This instance's configuration; null before one is selected.
    ControlMap* current() const;
    // Its id (-1 for the unnamed one); false without a configuration.
    bool currentId(int& id) const;
    bool isCurrent(const ControlMap& map) const;
    int controllerOf(int param) const;  // -1 without a configuration or a tie
    int typeOf(int param) const;        // 0 likewise

    // Ties a controller to a parameter in the current configuration; the
    // parameter is tracked by the smoother.
    void assign(int type, int controller, int param);

    // ---- MIDI and audio paths: never wait ----
    void handleControlValue(int type, int controller, float value);
    void tick(ControlMapHandler* handler);

private:
    void select(ControlMap* map);  // under the state lock

    ControlMap* current_ = nullptr;
    ParameterSmoother smoother_;
    Repository::Reference repository_;
};

}  // namespace ostinar
