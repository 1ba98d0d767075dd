/*
 * Keeps each tie in two containers that must change together: entries_ finds the ties of a
 * controller, reverse_ finds the one controller of a parameter. Controller values go through
 * applyControlValue, which scales them per tie and hands them to the smoother. Learn requests wait
 * in requests_ until processPendingAssignments turns them into ties through assign. The map lock
 * is recursive because methods that hold it call others that take it again.
 */
#include "controlmap/control_map.h"

#include <mutex>

#include "controlmap/parameter_smoother.h"
#include "plugin/params/constants.h"

namespace ostinar {

namespace {

using MapGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace

ControlMap::ControlMap(int id, const juce::String& name) : id_(id), name_(name) {}

// Goes through the assignment so that the other map is read under the lock; the -1 is replaced at
// once.
ControlMap::ControlMap(const ControlMap& other) : id_(-1) { *this = other; }

ControlMap& ControlMap::operator=(const ControlMap& other) {
    if (this == &other) return *this;
    // One lock covers both maps, so two maps assigned to each other from two threads cannot
    // deadlock.
    MapGuard guard(controlMapLock());
    entries_ = other.entries_;
    reverse_ = other.reverse_;
    id_ = other.id_;
    name_ = other.name_;
    requests_ = other.requests_;
    return *this;
}

ControlMap::Key ControlMap::keyOf(int param) const {
    const auto at = reverse_.find(param);
    return at == reverse_.end() ? Key{kControllerTypeNone, -1} : at->second;
}

void ControlMap::assign(int type, int controller, int param) {
    MapGuard guard(controlMapLock());
    const Key key{type, controller};
    if (const auto at = reverse_.find(param); at != reverse_.end()) {
        // Leaving here keeps the tie's range and its place among the ties of that controller.
        if (at->second == key) return;
        // The old tie must go first, or the parameter would sit under two controllers while
        // reverse_ knows only one. With parameter 7 on CC 20, assign(1, 74, 7) drops the entry
        // under (1, 20) and adds one under (1, 74). The key's parts are passed by value, since the
        // call erases what `at` points to.
        removeAssignment(at->second.first, at->second.second, param);
    }
    // A multimap inserts after the entries of an equal key: ties keep their order.
    entries_.insert({key, ControlMapEntry{param, 0.0f, 1.0f}});
    reverse_[param] = key;
}

void ControlMap::removeAssignment(int type, int controller, int param) {
    MapGuard guard(controlMapLock());
    auto [first, last] = entries_.equal_range(Key{type, controller});
    for (auto at = first; at != last;) {
        if (param < 0 || at->second.param == param) {
            // Comes before the erase below, which destroys the entry that names the parameter.
            reverse_.erase(at->second.param);
            // erase returns the next entry, and last stays valid because it lies past the range
            // being erased.
            at = entries_.erase(at);
        } else {
            ++at;
        }
    }
}

void ControlMap::unassign(int param) {
    MapGuard guard(controlMapLock());
    const auto at = reverse_.find(param);
    if (at == reverse_.end()) return;
    const Key key = at->second;
    removeAssignment(key.first, key.second, param);
}

void ControlMap::clear() {
    MapGuard guard(controlMapLock());
    entries_.clear();
    reverse_.clear();
}

// The pointer leads into entries_ and is good only until that tie is removed, which is why the
// caller's lock must outlast its use.
ControlMapEntry* ControlMap::findEntry(int type, int controller, int param) {
    auto [first, last] = entries_.equal_range(Key{type, controller});
    for (auto at = first; at != last; ++at)
        if (param < 0 || at->second.param == param) return &at->second;
    return nullptr;
}

bool ControlMap::isAssigned(int type, int controller, int param) const {
    const auto at = reverse_.find(param);
    // As a parameter has at most one tie, its reverse_ entry settles this without a search through
    // entries_.
    return at != reverse_.end() && at->second == Key{type, controller};
}

int ControlMap::controllerOf(int param) const { return keyOf(param).second; }

int ControlMap::typeOf(int param) const { return keyOf(param).first; }

float ControlMap::entryMin(int type, int controller, int param) const {
    MapGuard guard(controlMapLock());
    // The cast only reaches the non-const search; the entry is read, not changed.
    const ControlMapEntry* entry = const_cast<ControlMap*>(this)->findEntry(type, controller, param);
    return entry ? entry->min : 0.0f;
}

float ControlMap::entryMax(int type, int controller, int param) const {
    MapGuard guard(controlMapLock());
    const ControlMapEntry* entry = const_cast<ControlMap*>(this)->findEntry(type, controller, param);
    return entry ? entry->max : 1.0f;
}

void ControlMap::setEntryMin(int type, int controller, int param, float value) {
    MapGuard guard(controlMapLock());
    // Without such a tie the value is dropped; setting a range never creates a tie.
    if (ControlMapEntry* entry = findEntry(type, controller, param)) entry->min = value;
}

void ControlMap::setEntryMax(int type, int controller, int param, float value) {
    MapGuard guard(controlMapLock());
    if (ControlMapEntry* entry = findEntry(type, controller, param)) entry->max = value;
}

std::vector<int> ControlMap::parameters() const {
    MapGuard guard(controlMapLock());
    std::vector<int> params;
    params.reserve(reverse_.size());
    for (const auto& [param, key] : reverse_) params.push_back(param);
    return params;
}

std::vector<ControlMap::Tie> ControlMap::ties() const {
    MapGuard guard(controlMapLock());
    std::vector<Tie> all;
    all.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) all.push_back({key.first, key.second, entry});
    return all;
}

void ControlMap::pushAssignmentRequest(int type, int controller, int param, float value) {
    requests_.push({type, controller, param, value});
}

void ControlMap::applyControlValue(ParameterSmoother* smoother, int type, int controller, float value) {
    // A try instead of a wait, so the calling thread never blocks on an edit of a map; the value
    // is then lost, not queued.
    std::unique_lock<std::recursive_mutex> guard(controlMapLock(), std::try_to_lock);
    if (!guard.owns_lock() || smoother == nullptr) return;
    auto [first, last] = entries_.equal_range(Key{type, controller});
    // Every tie gets the value in its own range: for 0.25, a tie from 0 to 1 gets 0.25 and one
    // from 1 to 0 gets 1 + (0 - 1) * 0.25 = 0.75.
    for (auto at = first; at != last; ++at) smoother->setTarget(at->second.param, at->second.scale(value));
}

void ControlMap::processPendingAssignments(ParameterSmoother* smoother) {
    AssignmentRequest request;
    while (requests_.pop(request)) {
        // A parameter already on this controller keeps its range, so learning it again does not
        // reset it.
        assign(request.type, request.controller, request.parameter);
        // The tie stands even without a smoother; only the value has nowhere to go.
        if (smoother == nullptr) continue;
        // Tracked first, so the request's own value reaches the new tie.
        smoother->add(request.parameter);
        // Reaches all ties of the controller, not just the new one. If another thread holds the
        // map lock at that moment the value is skipped, but the tie remains.
        applyControlValue(smoother, request.type, request.controller, request.value);
    }
}

}  // namespace ostinar
