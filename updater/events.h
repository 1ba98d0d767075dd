#pragma once

// The listener mechanism through which the update manager reports changes,
// and the events it sends. A source holds its listeners by address, in
// address order, without owning them; a listener removes itself before it
// goes. Sources do no locking: one thread adds, removes and notifies.

#include <set>
#include <string>

namespace Corvane {

template <class E>
class IEventListener {
public:
    virtual ~IEventListener() = default;
    virtual void OnEvent(const E& event) = 0;
};

template <class E>
class EventSource {
public:
    virtual ~EventSource() = default;

    void AddListener(IEventListener<E>* listener) { listeners_.insert(listener); }
    void RemoveListener(IEventListener<E>* listener) { listeners_.erase(listener); }
    void Notify(const E& event) {
        for (IEventListener<E>* listener : listeners_)
            if (listener != nullptr) listener->OnEvent(event);
    }

private:
    std::set<IEventListener<E>*> listeners_;
};

namespace UpdateManager {

struct ProductListChangedEvent {};

struct ProductChangedEvent {
    std::string sku;
    std::string type;
};

struct DownloadProgressEvent {
    std::string sku;
    std::string type;
    double progress = 0.0;  // the job's fraction, 0 to 1
    bool done = false;      // true only in the event sent on completion
};

struct InstallFinishedEvent {
    std::string sku;
    std::string type;
    bool success = false;
};

}  // namespace UpdateManager
}  // namespace Corvane
