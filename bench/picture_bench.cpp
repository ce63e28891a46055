// How long drawPcx takes for a full 320x200 picture, against a memcpy of the 64000 bytes such
// a picture holds. The counter memcpy_ratio is drawPcx's CPU time over the memcpy's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "picture/ShowPicture.h"
#include "pictures/PcxWriter.h"
#include "screen/Graphics.h"
#include "screen/Services.h"

namespace duomaze {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;

// CPU time of the process: the machine may be shared, and time spent waiting is not ours.
double cpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// CPU nanoseconds for one memcpy of a full screen, the best of several rounds.
double memcpyNanoseconds() {
  static const double best = [] {
    std::vector<std::uint8_t> from(kPixels, 7);
    std::vector<std::uint8_t> to(kPixels);
    double fastest = 1e30;
    for (int round = 0; round < 20; ++round) {
      constexpr int kCopies = 2000;
      const double start = cpuNanoseconds();
      for (int copy = 0; copy < kCopies; ++copy) {
        from[static_cast<std::size_t>(copy) % kPixels] = static_cast<std::uint8_t>(copy);
        std::memcpy(to.data(), from.data(), kPixels);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
      }
      fastest = std::min(fastest, (cpuNanoseconds() - start) / kCopies);
    }
    return fastest;
  }();
  return best;
}

// A picture with long runs (bands of colour, as drawn scenes have) or with a new colour at
// every pixel (the worst case: one packet per pixel, two bytes for colours of 192 and up).
IndexedFrame makePicture(bool noisy) {
  IndexedFrame picture{kWidth, kHeight, std::vector<std::uint8_t>(kPixels), {}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int colour = noisy ? (x * 7 + y * 13 + (x * y) % 5) : (y / 4 + (x / 40) * 3);
      picture.at(x, y) = static_cast<std::uint8_t>(colour & 0xFF);
    }
  }
  for (std::size_t i = 0; i < picture.palette.size(); ++i) {
    const auto v = static_cast<std::uint8_t>(i / 4);
    picture.palette[i] = {v, static_cast<std::uint8_t>(63 - v), v};
  }
  return picture;
}

void drawFullPicture(benchmark::State& state, bool noisy) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("duomaze-picture-bench-" + std::to_string(noisy));
  std::filesystem::create_directories(folder);
  const std::string error = writePcx(folder / "bench.pcx", makePicture(noisy));
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  HeadlessHost host;
  Services services(host, folder);
  setScreenMode(services, ScreenMode::Mode320x200x256);
  PcxDecoderState decoder;
  const double start = cpuNanoseconds();
  for (auto _ : state) {
    std::string name = "bench";
    drawPcx(services, decoder, name);
    benchmark::DoNotOptimize(services.screen.frame.pixels.data());
  }
  const double perPicture = (cpuNanoseconds() - start) / static_cast<double>(state.iterations());
  state.counters["memcpy_ns"] = memcpyNanoseconds();
  state.counters["memcpy_ratio"] = perPicture / memcpyNanoseconds();
  std::filesystem::remove_all(folder);
}

void BM_DrawPcxBands(benchmark::State& state) {
  drawFullPicture(state, false);
}
void BM_DrawPcxNoisy(benchmark::State& state) {
  drawFullPicture(state, true);
}

// The slowest header a fuzzer can find: xmax one below xmin makes every row a full turn of the
// 16-bit column counter (65536 points), over all 200 rows, and the file has no pixel data, so
// 13 million points come from blank fill past the end of the file.
void BM_DrawPcxFullTurnRows(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "duomaze-picture-bench-turn";
  std::filesystem::create_directories(folder);
  IndexedFrame picture{1, 1, {0}, {}};
  std::vector<std::uint8_t> file = encodePcx(picture);
  file.erase(file.begin() + 128, file.end() - 769);          // no pixel data
  const std::uint8_t window[] = {1, 0, 0, 0, 0, 0, 199, 0};  // xmin 1, ymin 0, xmax 0, ymax 199
  std::copy(std::begin(window), std::end(window), file.begin() + 4);
  std::ofstream(folder / "TURN.PCX", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  HeadlessHost host;
  Services services(host, folder);
  setScreenMode(services, ScreenMode::Mode320x200x256);
  for (auto _ : state) {
    PcxDecoderState decoder;
    std::string name = "turn";
    drawPcx(services, decoder, name);
    benchmark::DoNotOptimize(services.screen.frame.pixels.data());
  }
  std::filesystem::remove_all(folder);
}

void BM_Memcpy64000(benchmark::State& state) {
  std::vector<std::uint8_t> from(kPixels, 7);
  std::vector<std::uint8_t> to(kPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPixels);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_DrawPcxBands);
BENCHMARK(BM_DrawPcxNoisy);
BENCHMARK(BM_DrawPcxFullTurnRows);
BENCHMARK(BM_Memcpy64000);

}  // namespace
}  // namespace duomaze
