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

// One byte per pixel, rows top to bottom, in which the fill looks for open cells.
struct CellGrid {
  std::uint8_t* cells;
  int width;
  int height;

  [[nodiscard]] std::uint8_t* row(int y) const {
    return cells + static_cast<std::ptrdiff_t>(y) * width;
  }
};

// A painted run from left to right on the row next to `y`, whose row `y` is still to be
// explored; `dy` points away from the painted row.
struct Segment {
  int y;
  int left;
  int right;
  int dy;
};

// Scanline fill after Heckbert's seed fill: every open run is found and painted in one go,
// then the row beyond it is explored over the run's width, and the row it came from only
// where the run reaches past its parent. So each cell is read about twice whatever the
// region's shape, and the explicit stack keeps the depth independent of it.
// `paintRun` must close the cells it is given, or the fill would never end.
template <typename IsOpen, typename PaintRun>
void scanlineFill(const CellGrid& grid, Seed start, IsOpen isOpen, PaintRun paintRun) {
  std::vector<Segment> pending;
  const auto explore = [&](int y, int left, int right, int dy) {
    if (y + dy >= 0 && y + dy < grid.height) {
      pending.push_back({y + dy, left, right, dy});
    }
  };
  const auto runEnd = [&](const std::uint8_t* cells, int x) {
    while (x < grid.width - 1 && isOpen(cells[x + 1])) {
      ++x;
    }
    return x;
  };
  const auto runStart = [&](const std::uint8_t* cells, int x) {
    while (x > 0 && isOpen(cells[x - 1])) {
      --x;
    }
    return x;
  };

  const std::uint8_t* startRow = grid.row(start.y);
  const int startLeft = runStart(startRow, start.x);
  const int startRight = runEnd(startRow, start.x);
  paintRun(start.y, startLeft, startRight);
  explore(start.y, startLeft, startRight, -1);
  explore(start.y, startLeft, startRight, 1);

  while (!pending.empty()) {
    const Segment parent = pending.back();
    pending.pop_back();
    const std::uint8_t* cells = grid.row(parent.y);
    int x = parent.left;
    while (x <= parent.right) {
      if (!isOpen(cells[x])) {
        ++x;
        continue;
      }
      // Only a run that starts at the parent's left end can reach further left: elsewhere
      // the cell before it was just found closed.
      const int left = x == parent.left ? runStart(cells, x) : x;
      const int right = runEnd(cells, x);
      paintRun(parent.y, left, right);
      explore(parent.y, left, right, parent.dy);
      if (left < parent.left) {
        explore(parent.y, left, parent.left - 1, -parent.dy);
      }
      if (right > parent.right) {
        explore(parent.y, parent.right + 1, right, -parent.dy);
      }
      x = right + 2;  // right + 1 is closed or off the grid
    }
  }
}

}  // namespace

void floodFill(ScreenState& screen, int fillColour, int borderColour) {
  const std::uint8_t fill = clampColourToMode(screen, fillColour);
  const std::uint8_t border = clampColourToMode(screen, borderColour);
  screen.drawStringColour = fill;
  IndexedFrame& frame = screen.frame;
  const Pen pen = screen.pen;
  if (!frame.contains(pen.x, pen.y) || frame.at(pen.x, pen.y) == border) {
    return;
  }
  const Seed start{pen.x, pen.y};
  const auto paintFrameRun = [&frame, fill](int y, int left, int right) {
    fillRowClipped(frame, y, left, right, fill);
  };
  if (fill == border) {
    // Painted pixels turn into border pixels and so close themselves: the frame itself is
    // the grid, and small fills (the figures') touch nothing else.
    scanlineFill(
        CellGrid{frame.pixels.data(), frame.width, frame.height}, start,
        [border](std::uint8_t pixel) { return pixel != border; }, paintFrameRun);
    return;
  }
  // Painted pixels stay open in the frame, so the fill runs over a separate map of what is
  // still open. Pixels that already have the fill colour are passed through like any other.
  std::vector<std::uint8_t> open(frame.pixels.size());
  std::transform(frame.pixels.begin(), frame.pixels.end(), open.begin(),
                 [border](std::uint8_t pixel) { return pixel != border ? 1 : 0; });
  const CellGrid grid{open.data(), frame.width, frame.height};
  scanlineFill(
      grid, start, [](std::uint8_t cell) { return cell != 0; },
      [&grid, &paintFrameRun](int y, int left, int right) {
        std::fill(grid.row(y) + left, grid.row(y) + right + 1, std::uint8_t{0});
        paintFrameRun(y, left, right);
      });
}

}  // namespace duomaze
