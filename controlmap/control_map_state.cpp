#include "controlmap/control_map_state.h"

#include <mutex>
#include <stdexcept>

#include "plugin/params/constants.h"

namespace ostinar {

namespace {

using StateGuard = std::lock_guard<std::recursive_mutex>;
using StateTry = std::unique_lock<std::recursive_mutex>;

}  // namespace

ControlMapState::ControlMapState() : repository_(Repository::getInstance()) {
    if (!repository_) throw std::logic_error("control-map state built while the repository is being made");
}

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
    const int id = repository_->nextFreeId();
    if (!repository_->contains(name)) repository_->add(name, ControlMap(id, name));
    StateGuard guard(controlMapStateLock());
    select(repository_->get(name));
    current_->clear();
}

void ControlMapState::saveCurrentConfiguration() {
    StateGuard guard(controlMapStateLock());
    if (current_ != nullptr && repository_->contains(current_->getName()))
        repository_->save(current_->getName(), *current_);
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
    smoother_.add(param);
}

void ControlMapState::handleControlValue(int type, int controller, float value) {
    StateTry guard(controlMapStateLock(), std::try_to_lock);
    if (!guard.owns_lock() || current_ == nullptr) return;
    current_->applyControlValue(&smoother_, type, controller, value);
}

void ControlMapState::tick(ControlMapHandler* handler) {
    StateTry guard(controlMapStateLock(), std::try_to_lock);
    if (!guard.owns_lock() || current_ == nullptr) return;
    smoother_.tick(handler);
}

}  // namespace ostinar
