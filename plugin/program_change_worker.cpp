#include "plugin/program_change_worker.h"

#include <utility>

namespace ostinar {

void ProgramChangeWorker::start(Serve serve) {
  if (running_.load()) return;
  serve_ = std::move(serve);
  stopping_.store(false);
  running_.store(true);
  thread_ = std::thread([this] { run(); });
}

void ProgramChangeWorker::stop() {
  if (!running_.load()) return;
  stopping_.store(true);
  wakeups_.fetch_add(1);
  wakeups_.notify_one();
  if (thread_.joinable()) thread_.join();
  running_.store(false);
}

void ProgramChangeWorker::request(int program) noexcept {
  if (program < 0) return;
  requested_.store(program);
  wakeups_.fetch_add(1);
  wakeups_.notify_one();
}

void ProgramChangeWorker::run() {
  uint32_t seen = 0;
  for (;;) {
    // serving_ goes up before the request is taken, so isBusy never reads
    // false while a load is about to start.
    serving_.store(true);
    const int program = requested_.exchange(-1);
    if (program >= 0 && !stopping_.load()) serve_(program);
    serving_.store(false);
    if (stopping_.load()) return;
    if (requested_.load() >= 0) continue;
    wakeups_.wait(seen);
    seen = wakeups_.load();
  }
}

}  // namespace ostinar
