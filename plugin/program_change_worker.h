#pragma once
// Carries MIDI program changes off the audio thread. Loading a preset reads its
// file and rebuilds the whole sound, which the audio thread must never wait
// for: processEvents only records the program asked for and wakes this thread,
// which does the load (under the process lock, so the audio callbacks write
// silence meanwhile). When several program changes arrive before the thread
// gets to them, the last one wins.
//
// The thread is started off the audio thread (the plug-in starts it when the
// host switches it on) and stopped before the plug-in object goes away. A
// request made before the start is served once the thread runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace ostinar {

class ProgramChangeWorker {
 public:
  // `serve` runs on the worker thread with the requested program number.
  using Serve = std::function<void(int program)>;

  ProgramChangeWorker() = default;
  ~ProgramChangeWorker() { stop(); }
  ProgramChangeWorker(const ProgramChangeWorker&) = delete;
  ProgramChangeWorker& operator=(const ProgramChangeWorker&) = delete;

  // Starts the thread once; later calls do nothing. Not on the audio thread.
  void start(Serve serve);
  // Stops and joins the thread; a request not yet served is dropped.
  void stop();
  bool isRunning() const { return running_.load(); }

  // From the audio thread: no allocation, no lock, at most one wake-up call.
  void request(int program) noexcept;
  // True from a request until its load has finished.
  bool isBusy() const noexcept { return requested_.load() >= 0 || serving_.load(); }

 private:
  void run();

  Serve serve_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> serving_{false};
  std::atomic<int> requested_{-1};
  std::atomic<uint32_t> wakeups_{0};
};

}  // namespace ostinar
