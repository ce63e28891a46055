#pragma once

// Baselines measured in the same run as the benchmarks, so that a benchmark can be reported as
// a multiple of a plain memory operation and survive a noisy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace duomaze::bench {

// The processor time of the calling thread, in seconds. Both sides of a ratio are measured in
// it, so that other processes on a shared machine change neither: wall time would count their
// turns on the processor too.
inline double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline constexpr std::size_t kFramePixels = std::size_t{640} * 480;
inline constexpr std::size_t kPictureBytes = std::size_t{320} * 200;

// The fastest of several batches of an operation, in seconds per operation.
template <typename Operation>
double fastestSeconds(Operation operation) {
  constexpr int kBatches = 20;
  constexpr int kPerBatch = 200;
  double best = 1e9;
  for (int batch = 0; batch < kBatches; ++batch) {
    const double begin = threadSeconds();
    for (int i = 0; i < kPerBatch; ++i) {
      operation(i);
    }
    best = std::min(best, (threadSeconds() - begin) / kPerBatch);
  }
  return best;
}

// One memset of the 640x480 framebuffer.
inline double memsetSeconds() {
  static const double seconds = [] {
    std::vector<std::uint8_t> pixels(kFramePixels);
    return fastestSeconds([&](int i) {
      std::memset(pixels.data(), i & 15, pixels.size());
      benchmark::DoNotOptimize(pixels.data());
      benchmark::ClobberMemory();
    });
  }();
  return seconds;
}

// One memcpy of a 320x200 picture's 64000 bytes.
inline double memcpySeconds() {
  static const double seconds = [] {
    std::vector<std::uint8_t> from(kPictureBytes, 7);
    std::vector<std::uint8_t> to(kPictureBytes);
    return fastestSeconds([&](int i) {
      from[static_cast<std::size_t>(i) % kPictureBytes] = static_cast<std::uint8_t>(i);
      std::memcpy(to.data(), from.data(), kPictureBytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    });
  }();
  return seconds;
}

// Runs the benchmark loop over body and reports the time per iteration as a multiple of the
// baseline in the counter named counterName.
template <typename Body>
void measureAgainst(benchmark::State& state, const char* counterName, double baselineSeconds,
                    Body body) {
  const double begin = threadSeconds();
  for (auto _ : state) {
    body();
  }
  state.counters[counterName] =
      (threadSeconds() - begin) / static_cast<double>(state.iterations()) / baselineSeconds;
}

template <typename Body>
void measureAgainstMemset(benchmark::State& state, Body body) {
  measureAgainst(state, "x_memset", memsetSeconds(), body);
}

template <typename Body>
void measureAgainstMemcpy(benchmark::State& state, Body body) {
  measureAgainst(state, "x_memcpy", memcpySeconds(), body);
}

}  // namespace duomaze::bench
