#include <algorithm>
#include <cstdint>
#include <vector>

#include "screen/Graphics.h"
#include "screen/Raster.h"

namespace duomaze {

namespace {

struct Seed {
  int x;
  int y;
};

// Scanline fill: each seed grows into the widest run of open pixels on its row, the run is
// painted in one go, and the rows above and below get one seed per open run they share with
// it. The explicit stack keeps the depth independent of the region's shape.
template <typename IsOpen, typename Paint>
void scanlineFill(int width, int height, Seed start, IsOpen isOpen, Paint paint) {
  std::vector<Seed> pending{start};
  const auto seedRuns = [&](int y, int left, int right) {
    if (y < 0 || y >= height) {
      return;
    }
    bool inRun = false;
    for (int x = left; x <= right; ++x) {
      const bool open = isOpen(x, y);
      if (open && !inRun) {
        pending.push_back({x, y});
      }
      inRun = open;
    }
  };
  while (!pending.empty()) {
    const Seed seed = pending.back();
    pending.pop_back();
    if (!isOpen(seed.x, seed.y)) {
      continue;  // painted through another run since it was pushed
    }
    int left = seed.x;
    while (left > 0 && isOpen(left - 1, seed.y)) {
      --left;
    }
    int right = seed.x;
    while (right < width - 1 && isOpen(right + 1, seed.y)) {
      ++right;
    }
    paint(seed.y, left, right);
    seedRuns(seed.y - 1, left, right);
    seedRuns(seed.y + 1, left, right);
  }
}

}  // namespace

void floodFill(ScreenState& screen, int fillColour, int borderColour) {
  const std::uint8_t fill = clampColourToMode(screen, fillColour);
  const std::uint8_t border = clampColourToMode(screen, borderColour);
  screen.drawStringColour = fill;
  IndexedFrame& frame = screen.frame;
  const Pen start = screen.pen;
  if (!frame.contains(start.x, start.y) || frame.at(start.x, start.y) == border) {
    return;
  }
  const auto paintRun = [&](int y, int left, int right) {
    fillRowClipped(frame, y, left, right, fill);
  };
  if (fill == border) {
    // Painted pixels turn into border pixels, so they close themselves off.
    scanlineFill(
        frame.width, frame.height, {start.x, start.y},
        [&](int x, int y) { return frame.at(x, y) != border; }, paintRun);
    return;
  }
  // Otherwise painted pixels stay open and need marking. Pixels that already have the fill
  // colour are passed through like any other non-border pixel.
  std::vector<std::uint8_t> painted(frame.pixels.size(), 0);
  const auto index = [&](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
           static_cast<std::size_t>(x);
  };
  scanlineFill(
      frame.width, frame.height, {start.x, start.y},
      [&](int x, int y) { return painted[index(x, y)] == 0 && frame.at(x, y) != border; },
      [&](int y, int left, int right) {
        std::fill(painted.begin() + static_cast<std::ptrdiff_t>(index(left, y)),
                  painted.begin() + static_cast<std::ptrdiff_t>(index(right, y)) + 1, 1);
        paintRun(y, left, right);
      });
}

}  // namespace duomaze
