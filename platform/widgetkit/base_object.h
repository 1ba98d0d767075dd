// Reference counting of kit objects: whoever keeps an object remembers it,
// whoever lets it go forgets it; the last forget deletes it. A new object
// starts with one reference, owned by its creator.
#pragma once

#include <atomic>

namespace ostinar {

class CBaseObject {
public:
    CBaseObject() = default;
    virtual ~CBaseObject() = default;
    CBaseObject(const CBaseObject&) = delete;
    CBaseObject& operator=(const CBaseObject&) = delete;

    void remember() { references.fetch_add(1, std::memory_order_relaxed); }
    void forget() {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int getNbReference() const { return references.load(std::memory_order_relaxed); }

private:
    std::atomic<int> references{1};
};

}  // namespace ostinar
