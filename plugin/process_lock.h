#pragma once
// The process lock: held by preset selection while the program record and the
// engine are rebuilt; the audio callbacks write silence while it is held and
// never wait for it.

#include <atomic>
#include <chrono>
#include <thread>

namespace ostinar {

class ProcessLockImpl {
 public:
  bool isProcessLocked() const noexcept { return processLockCount.load(std::memory_order_acquire) != 0; }

 protected:
  friend class ProcessLockGuard;
  std::atomic<int> processLockCount{0};
};

// Holds the process lock for its scope. The first holder waits 10 ms so that an
// audio callback already past its lock check finishes its block first.
class ProcessLockGuard {
 public:
  explicit ProcessLockGuard(ProcessLockImpl& owner) : lock_(owner) {
    if (lock_.processLockCount.fetch_add(1, std::memory_order_acq_rel) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ProcessLockGuard() { lock_.processLockCount.fetch_sub(1, std::memory_order_acq_rel); }
  ProcessLockGuard(const ProcessLockGuard&) = delete;
  ProcessLockGuard& operator=(const ProcessLockGuard&) = delete;

 private:
  ProcessLockImpl& lock_;
};

}  // namespace ostinar
