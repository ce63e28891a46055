#pragma once

// Baselines measured in the same run as the benchmarks, so that a benchmark can be reported as
// a multiple of a plain memory operation and survive a noisy machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace duomaze::bench {

inline constexpr std::size_t kFramePixels = std::size_t{640} * 480;
inline constexpr std::size_t kPictureBytes = std::size_t{320} * 200;

// The fastest of several batches of an operation, in seconds per operation.
template <typename Operation>
double fastestSeconds(Operation operation) {
  constexpr int kBatches = 20;
  constexpr int kPerBatch = 200;
  double best = 1e9;
  for (int batch = 0; batch < kBatches; ++batch) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kPerBatch; ++i) {
      operation(i);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    best = std::min(best, spent.count() / kPerBatch);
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
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    body();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
  state.counters[counterName] =
      spent.count() / static_cast<double>(state.iterations()) / baselineSeconds;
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
