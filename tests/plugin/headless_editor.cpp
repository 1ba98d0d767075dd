/*
 * Keeps the latest value and a count per id in fixed arrays of atomics, which the plug-in's
 * notifications write and a test reads back, possibly from different threads.
 */
#include "headless_editor.h"

#include <limits>
#include <new>

namespace ostinar {

namespace {
bool isKnownId(int32_t id) { return id >= 0 && id < HeadlessEditor::kIdCount; }
}  // namespace

HeadlessEditor::HeadlessEditor() {
    for (auto& v : lastValues_) v.store(std::numeric_limits<float>::quiet_NaN());
    for (auto& c : counts_) c.store(0);
}

// An id outside the arrays still raises the total, but is dropped before it can index them.
// Relaxed order means another thread may see the total rise before the value.
void HeadlessEditor::setParameter(int32_t id, float value) {
    notifications_.fetch_add(1, std::memory_order_relaxed);
    if (!isKnownId(id)) return;
    lastValues_[static_cast<std::size_t>(id)].store(value, std::memory_order_relaxed);
    counts_[static_cast<std::size_t>(id)].fetch_add(1, std::memory_order_relaxed);
}

int64_t HeadlessEditor::notificationsOf(int32_t id) const {
    return isKnownId(id) ? counts_[static_cast<std::size_t>(id)].load() : 0;
}

float HeadlessEditor::lastValueOf(int32_t id) const {
    return isKnownId(id) ? lastValues_[static_cast<std::size_t>(id)].load()
                         : std::numeric_limits<float>::quiet_NaN();
}

std::unique_ptr<PluginEditor> createHeadlessEditor(COstinar& /*plugin*/) {
    // A failed allocation gives a null pointer instead of throwing.
    return std::unique_ptr<PluginEditor>(new (std::nothrow) HeadlessEditor());
}

}  // namespace ostinar
