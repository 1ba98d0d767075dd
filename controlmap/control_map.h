#pragma once
// One named configuration of ties from MIDI controllers to parameters, each
// tie with its own output range (min for controller value 0, max for 1; not
// clamped, so min above max inverts).
//
// A controller is a (type, controller) pair: type 1 is a CC (controller
// 0..127), type 2 an NRPN (controller 128 + the 14-bit number); the map
// stores whatever pair it is given. A parameter has at most one tie; one
// controller may drive any number of parameters, in the order they were tied.
//
// The contents of every map are guarded by the one process-wide map lock
// (controlMapLock). The audio thread only tries it (applyControlValue) and
// skips the value when it is busy. isAssigned, controllerOf and typeOf read
// without it: their callers hold the control-map state lock.
//
// Learn requests travel from the MIDI side to the editor's idle through the
// map's own fixed ring of 16 requests, outside the lock.

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controlmap/circular_fifo.h"
#include "controlmap/control_map_interfaces.h"
#include "plugin/params/parameter_ids.h"

namespace ostinar {

struct ParsedXml;

inline constexpr int kControllerTypeNone = 0;
inline constexpr int kControllerTypeCc = 1;
inline constexpr int kControllerTypeNrpn = 2;
// Controller ids: 0..127 a CC, then NRPN 0..16383 from 128.
inline constexpr int kFirstNrpnId = 128;
inline constexpr int kLastControllerId = 128 + 16383;

struct ControlMapEntry {
    int param = kNoParameter;
    float min = 0.0f;
    float max = 1.0f;

    float scale(float x) const { return min + (max - min) * x; }
};

class ControlMap : public ControlMapInterface, public SaveableInterface {
public:
    struct AssignmentRequest {
        int type = kControllerTypeNone;
        int controller = -1;
        int parameter = kNoParameter;
        float value = 0.0f;
    };
    static constexpr std::size_t kPendingRequests = 16;

    ControlMap(int id, const juce::String& name);
    ControlMap(const ControlMap& other);
    ControlMap& operator=(const ControlMap& other);
    ~ControlMap() override = default;

    // Ties param to the controller. A parameter already there keeps its range;
    // one tied elsewhere moves here with the range 0 to 1.
    void assign(int type, int controller, int param);
    // param >= 0: that parameter's tie under the key; param < 0: every tie under it.
    void removeAssignment(int type, int controller, int param);
    void unassign(int param);
    // Every tie goes; id, name and pending requests stay.
    void clear();

    // Callers hold the map lock. param < 0: the first entry under the key.
    ControlMapEntry* findEntry(int type, int controller, int param);

    bool isAssigned(int type, int controller, int param) const;
    int controllerOf(int param) const;  // -1 when not tied
    int typeOf(int param) const;        // 0 when not tied

    float entryMin(int type, int controller, int param) const;  // 0 without such an entry
    float entryMax(int type, int controller, int param) const;  // 1 without such an entry
    void setEntryMin(int type, int controller, int param, float value);
    void setEntryMax(int type, int controller, int param, float value);

    // The tied parameters in ascending order.
    std::vector<int> parameters() const;
    // Every tie in key order (type, then controller), ties of one key in the
    // order they were made.
    struct Tie {
        int type;
        int controller;
        ControlMapEntry entry;
    };
    std::vector<Tie> ties() const;

    juce::String getName() const { return name_; }
    void setName(const juce::String& name) { name_ = name; }
    int getId() const { return id_; }
    void setId(int id) { id_ = id; }

    // ---- ControlMapInterface ----
    // MIDI side; a full ring drops the request.
    void pushAssignmentRequest(int type, int controller, int param, float value) override;
    // Audio thread: each tie of the controller gets its scaled value as the
    // smoother's target, unless another thread holds the map lock.
    void applyControlValue(ParameterSmoother* smoother, int type, int controller, float value) override;
    // Editor's idle: every queued request is tied, tracked and applied.
    void processPendingAssignments(ParameterSmoother* smoother) override;

    // ---- SaveableInterface (control_map_file.cpp) ----
    // A file that is not a readable control map leaves the map as it was.
    void loadFromFile(const juce::File& file) override;
    // Reads a file whose document is a control map (its element is "map");
    // otherwise leaves the map as it was and says why in problem.
    bool readControlMapFile(const juce::File& file, std::string& problem);
    // The same for a file's bytes already read.
    bool readControlMapBytes(std::string_view bytes, std::string& problem);
    // Written atomically; a failed write leaves the old file and is not reported.
    void saveToFile(const juce::File& file) override;
    // The file's document, and reading one: the two halves of the file format.
    std::unique_ptr<juce::XmlElement> toXml() const;
    void loadFromXml(const juce::XmlElement& root);

private:
    bool readControlMap(const ParsedXml& parsed, std::string& problem);

    using Key = std::pair<int, int>;  // (type, controller)
    Key keyOf(int param) const;

    std::multimap<Key, ControlMapEntry> entries_;
    std::map<int, Key> reverse_;
    int id_;
    juce::String name_;
    CircularFifo<AssignmentRequest, kPendingRequests> requests_;
};

}  // namespace ostinar
