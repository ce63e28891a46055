// Costs of the drawing primitives, each also as a multiple of one memset of the 640x480
// framebuffer measured in the same run (counter x_memset): 1.0 means "as dear as wiping the
// whole screen once".
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "Baselines.h"
#include "hosts/headless/HeadlessHost.h"
#include "render/Figures.h"
#include "render/Tiles.h"
#include "screen/DrawString.h"
#include "screen/Graphics.h"
#include "screen/Services.h"

namespace duomaze {
namespace {

using bench::kFramePixels;
using bench::measureAgainstMemset;
using bench::memsetSeconds;

struct Screen640 {
  Screen640() { setScreenMode(services, ScreenMode::Mode640x480x16); }
  HeadlessHost host;
  Services services{host};
  ScreenState& screen = services.screen;
};

void BM_MemsetFrame(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(kFramePixels);
  int colour = 0;
  measureAgainstMemset(state, [&] {
    std::memset(pixels.data(), ++colour & 15, pixels.size());
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_MemsetFrame)->UseRealTime();

// The level background: the whole screen, fill colour other than the border colour.
void BM_FloodFillFullScreen(benchmark::State& state) {
  Screen640 s;
  s.screen.pen = {315, 245};
  int colour = 0;
  measureAgainstMemset(state, [&] {
    floodFill(s.screen, (++colour & 1) != 0 ? 7 : 9, 8);
    benchmark::DoNotOptimize(s.screen.frame.pixels.data());
  });
}
BENCHMARK(BM_FloodFillFullScreen)->UseRealTime();

// One cell box cleared as the floor tile does it: 21 vertical lines of 21 pixels.
void BM_EraseCell(benchmark::State& state) {
  Screen640 s;
  measureAgainstMemset(state, [&] {
    eraseCell(s.screen, 7, 9);
    benchmark::DoNotOptimize(s.screen.frame.pixels.data());
  });
}
BENCHMARK(BM_EraseCell)->UseRealTime();

// A whole 320x200 picture plotted point by point.
void BM_PlotPoint64000(benchmark::State& state) {
  Screen640 s;
  setScreenMode(s.services, ScreenMode::Mode320x200x256);
  measureAgainstMemset(state, [&] {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        plotPoint(s.screen, static_cast<float>(x), static_cast<float>(y), (x + y) & 255);
      }
    }
    benchmark::DoNotOptimize(s.screen.frame.pixels.data());
  });
}
BENCHMARK(BM_PlotPoint64000)->UseRealTime();

void BM_CircleRadius10(benchmark::State& state) {
  Screen640 s;
  measureAgainstMemset(state, [&] {
    drawCircle(s.screen, 100, 100, 10, 12);
    benchmark::DoNotOptimize(s.screen.frame.pixels.data());
  });
}
BENCHMARK(BM_CircleRadius10)->UseRealTime();

// As a player's step redraws it: the box erased, then the figure with its seven draw strings.
void BM_EraseCellAndDrawPlayer(benchmark::State& state) {
  Screen640 s;
  measureAgainstMemset(state, [&] {
    eraseCell(s.screen, 7, 9);
    drawPlayer(s.screen, kPlayer2Colour, 7, 9);
    benchmark::DoNotOptimize(s.screen.frame.pixels.data());
  });
}
BENCHMARK(BM_EraseCellAndDrawPlayer)->UseRealTime();

// The draw strings of the player figure alone, with the pen at the head centre.
void BM_PlayerDrawStrings(benchmark::State& state) {
  Screen640 s;
  measureAgainstMemset(state, [&] {
    s.screen.pen = {162, 203};
    runDrawString(s.screen, "c 6");
    runDrawString(s.screen, "d3 l1 r2 l1 d1 l1 r2");
    runDrawString(s.screen, "l1 l5 d5 r1 u5 r9 d5r1u5");
    runDrawString(s.screen, "l3 d5l5u5r5 bl3 bd3");
    runDrawString(s.screen, "P 6, 6");
    runDrawString(s.screen, "br3 bu3 bd6 d6 l1 u6 bd6 bl4 u6l1d6");
    benchmark::DoNotOptimize(s.screen.frame.pixels.data());
  });
}
BENCHMARK(BM_PlayerDrawStrings)->UseRealTime();

}  // namespace
}  // namespace duomaze
