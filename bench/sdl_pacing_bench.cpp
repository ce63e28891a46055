// How closely the window host keeps the game's pace: a pass's delay of N counting steps should
// last N * 100 ns while using little of the processor. Google Benchmark's real time per
// iteration is the achieved pass period, its CPU time the processor time the pass cost.
//
// With a display (DISPLAY set) the host shows a 640x480 frame in its window, and every pass
// changes a row of it first, as the game's drawing does, so that the window presents while the
// delays are paced. Without one it paces the delays alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "hosts/sdl/SdlHost.h"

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

// One host and window for all the runs: SDL's video does not come back after it was shut down.
struct Window {
  Window() {
    duomaze::SdlHostOptions options;
    options.console = duomaze::ConsolePlace::Terminal;
    host = duomaze::makeSdlHost(options);
    if (presenting) {
      frame.width = 640;
      frame.height = 480;
      frame.pixels.assign(std::size_t{640} * 480, 0);
      frame.palette[1] = {63, 63, 63};
      host->showGraphics(frame);
    }
  }
  bool presenting = std::getenv("DISPLAY") != nullptr;
  duomaze::IndexedFrame frame;
  std::unique_ptr<duomaze::SdlHost> host;
};

void spendDelaySteps(benchmark::State& state) {
  static Window window;
  duomaze::IndexedFrame& frame = window.frame;
  const bool presenting = window.presenting;
  duomaze::SdlHost* host = window.host.get();
  DroppingSink keys;
  const auto steps = static_cast<std::uint64_t>(state.range(0));
  std::size_t pass = 0;
  const double cpuBefore = processSeconds();
  const auto wallBefore = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (presenting) {
      const std::size_t row = pass++ % 480;
      std::fill_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(row * 640), 640,
                  static_cast<std::uint8_t>(pass & 1));
      frame.markChanged();
    }
    host->spendDelaySteps(steps, keys);
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  const double cpu = processSeconds() - cpuBefore;
  state.counters["expected_ms"] = static_cast<double>(steps) * 1e-4;
  state.counters["period_ms"] = wall * 1e3 / static_cast<double>(state.iterations());
  state.counters["cpu_share"] = cpu / wall;
  state.counters["presenting"] = presenting ? 1 : 0;
}

// The prompt's suggestion for a fast machine: 0.1 s a pass.
BENCHMARK(spendDelaySteps)
    ->Arg(1000000)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(spendDelaySteps)
    ->Arg(300000)
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
// Shorter than a display frame: most passes are not shown, and none may be spun through.
BENCHMARK(spendDelaySteps)
    ->Arg(3000)
    ->Iterations(5000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
