#pragma once
// One plug-in instance's view of the control maps: which configuration it
// follows (a stored one or the unnamed one, owned by the shared repository),
// the parameter being learned, and the smoother through which that
// configuration's controller values reach the instance's parameters. It holds
// a counted reference to the repository for its whole life, so the first
// state creates the repository and the last one writes it back.
//
// The process-wide state lock (controlMapStateLock) guards the current
// configuration, the learn fields, the pending range and the smoother of
// every state. The MIDI and audio paths only try it and drop their value,
// request or tick when it is busy; everything else waits for it. It is taken
// before the repository lock and the map lock, never after them. The
// learn-mode flag is atomic: the MIDI path reads it before trying the lock.
//
// Every live state is known to the others: a tie made or undone through one
// instance reaches the smoothers of every instance that follows the same
// configuration, and removing a configuration moves all of them, each within
// one hold of the state lock.

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

#include "controlmap/control_map.h"
#include "controlmap/control_map_repository.h"
#include "controlmap/parameter_smoother.h"
#include "controlmap/refcounted_singleton.h"

namespace ostinar {

class ControlMapState {
public:
    using Repository = RefCountedSingleton<ControlMapRepository>;

    ControlMapState();
    ~ControlMapState();
    ControlMapState(const ControlMapState&) = delete;
    ControlMapState& operator=(const ControlMapState&) = delete;

    ControlMapRepository& repository() { return *repository_; }

    // ---- Selection; each resets the smoother from the new configuration ----
    // A name that is not stored selects the unnamed configuration.
    void selectConfiguration(const juce::String& name);
    // The configuration with that id; an id none has selects the unnamed one.
    void selectConfigurationById(int id);
    // A new empty configuration of that name (with a fresh id) becomes
    // current. A stored name throws ControlMapAlreadyExists and changes
    // nothing: what other instances follow is never emptied behind them.
    void createConfiguration(const juce::String& name);
    // A copy of the current configuration (the unnamed one without a current
    // one) is stored under name with a fresh id and becomes current. Throws
    // ControlMapAlreadyExists or ControlMapInvalidName; nothing changes then.
    void saveCurrentAs(const juce::String& name);
    // Keeps the current configuration's contents in the repository.
    void saveCurrentConfiguration();
    // Removes the current configuration from the repository. Every state that
    // follows it moves to the repository's current configuration, else the
    // first by name, else to none. Throws ControlMapNotFound (the unnamed
    // configuration); the selection then stays.
    void removeCurrentConfiguration();
    // Every tie of the current configuration goes.
    void clearCurrentConfiguration();

    ControlMap* repositoryCurrent() { return repository_->current(); }
    int configurationCount() const { return static_cast<int>(repository_->names().size()); }
    std::vector<juce::String> configurationNames() const { return repository_->names(); }
    ControlMap* configurationByName(const juce::String& name) { return repository_->get(name); }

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
    void unassign(int param);

    // ---- Learning ----
    // The parameter the next moved controller is tied to (-1: none); its
    // present tie becomes the last controller, so moving it queues nothing.
    void selectLearnParameter(int param);
    void setLearnMode(bool on) { learnMode_.store(on); }
    bool learnMode() const { return learnMode_.load(); }
    int learnParameter() const;
    int lastController() const;
    int lastType() const;
    // The learn parameter's range: its tie's under the last controller when
    // there is one, else the pending values (0 and 1 until set).
    void setLearnMin(float x);
    void setLearnMax(float x);
    // A range as the learn window shows it: the tie's (0 and 1 when there is
    // no such tie) for a real controller and parameter, else the pending one.
    float rangeMin(int type, int controller, int param) const;
    float rangeMax(int type, int controller, int param) const;
    // Editor's idle: ties every request that learning queued.
    void processPendingAssignments();

    // ---- MIDI and audio paths: never wait ----
    // Queues a learn request for the controller when it is not the learn
    // parameter's last one.
    void learn(int type, int controller, float value);
    void handleControlValue(int type, int controller, float value);
    void tick(ControlMapHandler* handler);

private:
    void select(ControlMap* map);  // under the state lock
    void setLearnBound(float x, bool isMin);
    // After the ties of the current configuration changed: the other states
    // that follow it track its parameters too (under the state lock).
    void shareTies();
    float range(int type, int controller, int param, bool isMin) const;

    ControlMap* current_ = nullptr;
    int learnParameter_ = -1;
    int lastController_ = -1;
    int lastType_ = kControllerTypeNone;
    float pendingMin_ = 0.0f;
    float pendingMax_ = 1.0f;
    std::atomic<bool> learnMode_{false};
    ParameterSmoother smoother_;
    Repository::Reference repository_;
};

}  // namespace ostinar
