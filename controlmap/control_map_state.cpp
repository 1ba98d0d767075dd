/*
 * Connects one plug-in instance to a configuration held by the shared repository and carries
 * controller values from it to the parameters. Edits take the state lock, change the map through
 * current_, bring this instance's smoother up to date, then call shareTies() for the others. On
 * the MIDI side learn() queues a request that processPendingAssignments() later turns into a tie,
 * while handleControlValue() feeds the smoother that tick() advances. current_ only points into
 * the repository, so a removal must move its followers within the same hold of the lock.
 */
#include "controlmap/control_map_state.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "plugin/params/constants.h"

namespace ostinar {

namespace {

using StateGuard = std::lock_guard<std::recursive_mutex>;
using StateTry = std::unique_lock<std::recursive_mutex>;

// Every live state of the process, under the state lock.
std::vector<ControlMapState*>& liveStates() {
    static std::vector<ControlMapState*> states;
    return states;
}

}  // namespace

ControlMapState::ControlMapState() : repository_(Repository::getInstance()) {
    // Thrown before the push below: a failed constructor gets no destructor call, so an earlier
    // entry would stay in the list, dangling.
    if (!repository_) throw std::logic_error("control-map state built while the repository is being made");
    StateGuard guard(controlMapStateLock());
    liveStates().push_back(this);
}

// Leaves the list before the members go, so another state's shareTies() cannot reach a dying
// smoother_. The guard ends with this body, before repository_ is released, so a last reference's
// write-back runs without this hold of the lock.
ControlMapState::~ControlMapState() {
    StateGuard guard(controlMapStateLock());
    std::vector<ControlMapState*>& states = liveStates();
    states.erase(std::remove(states.begin(), states.end(), this), states.end());
}

// Expects the state lock held. Refilling the smoother in the same hold keeps tick() from running
// with one that belongs to the previous map.
void ControlMapState::select(ControlMap* map) {
    current_ = map;
    smoother_.resetFrom(map);
}

void ControlMapState::selectConfiguration(const juce::String& name) {
    StateGuard guard(controlMapStateLock());
    select(repository_->get(name));
}

void ControlMapState::selectConfigurationById(int id) {
    StateGuard guard(controlMapStateLock());
    select(repository_->get(repository_->nameOfId(id)));
}

void ControlMapState::createConfiguration(const juce::String& name) {
    // The repository refuses a stored name itself, so two instances creating
    // one name at once cannot both succeed.
    repository_->add(name, ControlMap(repository_->nextFreeId(), name));
    StateGuard guard(controlMapStateLock());
    // Looked up again because current_ must point at the stored map; the temporary given to add()
    // is gone by now.
    select(repository_->get(name));
}

void ControlMapState::saveCurrentAs(const juce::String& name) {
    // Taken before the state lock: an id may wait for the control folder's
    // lock, and the audio and MIDI paths drop their values while the state
    // lock is held. A failed add below gives it back.
    const int id = repository_->nextFreeId();
    StateGuard guard(controlMapStateLock());
    ControlMap copy(current_ != nullptr ? *current_ : *repository_->get({}));
    copy.setId(id);
    copy.setName(name);
    // If this throws, select() is not reached and the instance keeps its configuration.
    repository_->add(name, copy);
    select(repository_->get(name));
}

void ControlMapState::saveCurrentConfiguration() {
    StateGuard guard(controlMapStateLock());
    if (current_ != nullptr && repository_->contains(current_->getName()))
        repository_->save(current_->getName(), *current_);
}

void ControlMapState::removeCurrentConfiguration() {
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr) return;
    const ControlMap* removed = current_;
    // Found before the map goes, while the pointers still name it.
    std::vector<ControlMapState*> followers;
    for (ControlMapState* state : liveStates())
        if (state->current_ == removed) followers.push_back(state);
    // A throw here comes before any follower has moved, so the selections stay. Afterwards removed
    // must not be dereferenced; it only served the comparison above.
    repository_->remove(current_->getName());
    ControlMap* next = repository_->current();
    if (next == nullptr) {
        const std::vector<juce::String> names = repository_->names();
        if (!names.empty()) next = repository_->get(names.front());
    }
    // This instance is in the live list too, so it moves here with the rest. With nothing left to
    // follow, next is null.
    for (ControlMapState* state : followers) state->select(next);
}

void ControlMapState::clearCurrentConfiguration() {
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr) return;
    current_->clear();
    smoother_.resetFrom(current_);
    shareTies();
}

// Finds the states on the same map by comparing pointers. The caller has already updated its own
// smoother, so it is left out.
void ControlMapState::shareTies() {
    for (ControlMapState* state : liveStates())
        if (state != this && state->current_ == current_) state->smoother_.follow(current_);
}

ControlMap* ControlMapState::current() const {
    StateGuard guard(controlMapStateLock());
    return current_;
}

bool ControlMapState::currentId(int& id) const {
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr) return false;
    id = current_->getId();
    return true;
}

bool ControlMapState::isCurrent(const ControlMap& map) const {
    StateGuard guard(controlMapStateLock());
    return current_ != nullptr && current_->getId() == map.getId();
}

int ControlMapState::controllerOf(int param) const {
    StateGuard guard(controlMapStateLock());
    return current_ ? current_->controllerOf(param) : -1;
}

int ControlMapState::typeOf(int param) const {
    StateGuard guard(controlMapStateLock());
    return current_ ? current_->typeOf(param) : kControllerTypeNone;
}

void ControlMapState::assign(int type, int controller, int param) {
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr) return;
    current_->assign(type, controller, param);
    // With a last controller set, setLearnMin() and setLearnMax() write to the map instead of the
    // pending range, and learn() does not queue this controller again.
    lastController_ = controller;
    lastType_ = type;
    smoother_.add(param);
    shareTies();
}

void ControlMapState::unassign(int param) {
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr) return;
    current_->unassign(param);
    // Without a last controller, range edits go to the pending values, and learn() can accept the
    // next controller moved, even the one just untied.
    lastController_ = -1;
    lastType_ = kControllerTypeNone;
    smoother_.remove(param);
    shareTies();
}

// ---- Learning ----

void ControlMapState::selectLearnParameter(int param) {
    // Locked: the MIDI path reads these fields under the lock it tries.
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr) return;
    learnParameter_ = param;
    lastController_ = current_->controllerOf(param);
    lastType_ = current_->typeOf(param);
}

int ControlMapState::learnParameter() const {
    StateGuard guard(controlMapStateLock());
    return learnParameter_;
}

int ControlMapState::lastController() const {
    StateGuard guard(controlMapStateLock());
    return lastController_;
}

int ControlMapState::lastType() const {
    StateGuard guard(controlMapStateLock());
    return lastType_;
}

void ControlMapState::setLearnBound(float x, bool isMin) {
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr) return;
    // Example: after unassign(), setLearnMin(0.25) stores pendingMin_ = 0.25, and rangeMin() with
    // controller -1 then returns 0.25. With controller 7 as the last one, the same call changes
    // that controller's entry in the map.
    if (lastType_ != kControllerTypeNone && lastController_ >= 0) {
        if (isMin) {
            current_->setEntryMin(lastType_, lastController_, learnParameter_, x);
        } else {
            current_->setEntryMax(lastType_, lastController_, learnParameter_, x);
        }
    } else {
        (isMin ? pendingMin_ : pendingMax_) = x;
    }
}

void ControlMapState::setLearnMin(float x) { setLearnBound(x, true); }

void ControlMapState::setLearnMax(float x) { setLearnBound(x, false); }

float ControlMapState::range(int type, int controller, int param, bool isMin) const {
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr || type == kControllerTypeNone || controller < 0 || param < 0)
        return isMin ? pendingMin_ : pendingMax_;
    return isMin ? current_->entryMin(type, controller, param) : current_->entryMax(type, controller, param);
}

float ControlMapState::rangeMin(int type, int controller, int param) const {
    return range(type, controller, param, true);
}

float ControlMapState::rangeMax(int type, int controller, int param) const {
    return range(type, controller, param, false);
}

void ControlMapState::processPendingAssignments() {
    // Locked: the drain changes the smoother, which the audio thread walks.
    StateGuard guard(controlMapStateLock());
    if (current_ == nullptr) return;
    current_->processPendingAssignments(&smoother_);
    shareTies();
}

// ---- MIDI and audio paths ----

void ControlMapState::learn(int type, int controller, float value) {
    if (!learnMode_.load()) return;
    StateTry guard(controlMapStateLock(), std::try_to_lock);
    if (!guard.owns_lock() || current_ == nullptr || learnParameter_ < 0) return;
    // A moved knob sends a stream of values: with lastController_ at -1, three values from
    // controller 74 queue one request, since the first sets lastController_ to 74 and the others
    // return here.
    if (current_->isAssigned(type, controller, learnParameter_) || controller == lastController_) return;
    current_->pushAssignmentRequest(type, controller, learnParameter_, value);
    lastController_ = controller;
    lastType_ = type;
}

void ControlMapState::handleControlValue(int type, int controller, float value) {
    StateTry guard(controlMapStateLock(), std::try_to_lock);
    if (!guard.owns_lock() || current_ == nullptr) return;
    current_->applyControlValue(&smoother_, type, controller, value);
}

void ControlMapState::tick(ControlMapHandler* handler) {
    // After a skipped tick smoother_ is as this call found it, and moves on at the next call that
    // gets the lock.
    StateTry guard(controlMapStateLock(), std::try_to_lock);
    if (!guard.owns_lock() || current_ == nullptr) return;
    smoother_.tick(handler);
}

}  // namespace ostinar
