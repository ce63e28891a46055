#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

// A cell is closed when it holds one of two values (the border colour, and the fill colour
// where painted cells must close themselves).
struct ClosedValues {
  std::uint8_t first;
  std::uint8_t second;
  [[nodiscard]] bool closed(std::uint8_t cell) const { return cell == first || cell == second; }
};

// The first closed cell from `from` up to `end` (exclusive), or `end`. Runs are long on a
// big fill, so eight cells are tested at a time.
int firstClosed(const std::uint8_t* cells, int from, int end, ClosedValues values) {
  const std::uint64_t first = repeatByte(values.first);
  const std::uint64_t second = repeatByte(values.second);
  int x = from;
  for (; x + 8 <= end; x += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, cells + x, sizeof word);
    const std::uint64_t matches = matchingBytes(word, first) | matchingBytes(word, second);
    if (matches != 0) {
      return x + std::countr_zero(matches) / 8;
    }
  }
  for (; x < end; ++x) {
    if (values.closed(cells[x])) {
      return x;
    }
  }
  return end;
}

// The last closed cell below `before` down to 0, or -1.
int lastClosed(const std::uint8_t* cells, int before, ClosedValues values) {
  const std::uint64_t first = repeatByte(values.first);
  const std::uint64_t second = repeatByte(values.second);
  int x = before;
  for (; x >= 8; x -= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, cells + x - 8, sizeof word);
    const std::uint64_t matches = matchingBytes(word, first) | matchingBytes(word, second);
    if (matches != 0) {
      return x - 8 + (63 - std::countl_zero(matches)) / 8;
    }
  }
  for (--x; x >= 0; --x) {
    if (values.closed(cells[x])) {
      return x;
    }
  }
  return -1;
}

// Scanline fill after Heckbert's seed fill: every open run is found and painted in one go,
// then the row beyond it is explored over the run's width, and the row it came from only
// where the run reaches past its parent. So each cell is read about twice whatever the
// region's shape, and the explicit stack keeps the depth independent of it.
// `paintRun` must close the cells it is given, or the fill would never end.
template <typename PaintRun>
void scanlineFill(const CellGrid& grid, Seed start, ClosedValues values, PaintRun paintRun) {
  std::vector<Segment> pending;
  const auto explore = [&](int y, int left, int right, int dy) {
    if (y + dy >= 0 && y + dy < grid.height) {
      pending.push_back({y + dy, left, right, dy});
    }
  };
  const auto isOpen = [values](std::uint8_t cell) { return !values.closed(cell); };
  const auto runEnd = [&](const std::uint8_t* cells, int x) {
    return firstClosed(cells, x + 1, grid.width, values) - 1;
  };
  const auto runStart = [&](const std::uint8_t* cells, int x) {
    return lastClosed(cells, x, values) + 1;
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
  screen.frame.markChanged();
  const Seed start{pen.x, pen.y};
  const auto paintFrameRun = [&frame, fill](int y, int left, int right) {
    fillRowClipped(frame, y, left, right, fill);
  };
  if (fill == border) {
    // Painted pixels turn into border pixels and so close themselves: the frame itself is
    // the grid, and small fills (the figures') touch nothing else. Nothing here looks at the
    // rest of the screen, which would cost more than the figure.
    scanlineFill(CellGrid{frame.pixels.data(), frame.width, frame.height}, start,
                 ClosedValues{border, border}, paintFrameRun);
    return;
  }
  if (std::memchr(frame.pixels.data(), border, frame.pixels.size()) == nullptr) {
    // Without a single border pixel the whole screen is one region: the level's floor fill
    // of the freshly cleared screen covers it all at once.
    std::memset(frame.pixels.data(), fill, frame.pixels.size());
    return;
  }
  if (std::memchr(frame.pixels.data(), fill, frame.pixels.size()) == nullptr) {
    // No pixel has the fill colour yet, so every pixel of that colour met during the fill was
    // painted by it: the frame can serve as its own map, as in the case above. The level's
    // floor fill of the freshly cleared screen takes this way.
    scanlineFill(CellGrid{frame.pixels.data(), frame.width, frame.height}, start,
                 ClosedValues{border, fill}, paintFrameRun);
    return;
  }
  // Painted pixels stay open in the frame, so the fill runs over a separate map of what is
  // still open. Pixels that already have the fill colour are passed through like any other.
  std::vector<std::uint8_t> open(frame.pixels.size());
  std::transform(frame.pixels.begin(), frame.pixels.end(), open.begin(),
                 [border](std::uint8_t pixel) { return pixel != border ? 1 : 0; });
  const CellGrid grid{open.data(), frame.width, frame.height};
  scanlineFill(grid, start, ClosedValues{0, 0},
               [&grid, &paintFrameRun](int y, int left, int right) {
                 std::fill(grid.row(y) + left, grid.row(y) + right + 1, std::uint8_t{0});
                 paintFrameRun(y, left, right);
               });
}

}  // namespace duomaze
