#pragma once
// A prepared engine for benchmarks that drive its modules directly; null (and the benchmark marked
// as failed) when preparation fails.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/synth_engine.h"

namespace ostinar::bench {

inline std::unique_ptr<SynthEngine> preparedEngine(benchmark::State& state) {
    auto engine = std::make_unique<SynthEngine>();
    ModuleMessage config{};
    config.channels = 2;
    if (engine->prepare(config) != 0) {
        state.SkipWithError("engine preparation failed");
        return nullptr;
    }
    return engine;
}

}  // namespace ostinar::bench
