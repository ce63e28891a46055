// How closely the window host keeps the game's pace: a pass's delay of N counting steps should
// last N * 100 ns while using little of the processor. Google Benchmark's real time per
// iteration is the achieved delay, its CPU time the processor time the delay cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "platform/sdl/SdlHost.h"

namespace {

class DroppingSink final : public duomaze::KeySink {
 public:
  void keyPressed(std::string_view /*keyString*/) override {}
};

double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void spendDelaySteps(benchmark::State& state) {
  const std::unique_ptr<duomaze::Host> host = duomaze::makeSdlHost();
  DroppingSink keys;
  const auto steps = static_cast<std::uint64_t>(state.range(0));
  const double cpuBefore = processSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  for (auto _ : state) {
    host->spendDelaySteps(steps, keys);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double cpu = processSeconds() - cpuBefore;
  state.counters["expected_ms"] = static_cast<double>(steps) * 1e-4;
  state.counters["period_ms"] = wall * 1e3 / static_cast<double>(state.iterations());
  state.counters["cpu_share"] = cpu / wall;
}

// The prompt's suggestion for a fast machine: 0.1 s a pass.
BENCHMARK(spendDelaySteps)
    ->Arg(1000000)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Short delays are spun through entirely.
BENCHMARK(spendDelaySteps)
    ->Arg(3000)
    ->Iterations(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
