#include <algorithm>
#include <cstdlib>

#include "screen/Graphics.h"
#include "screen/Raster.h"

namespace duomaze {

namespace {

// One axis of a line: where it starts, which way it goes and how far.
struct Axis {
  int start;
  int step;  // +1 or -1
  int length;
  int size;  // pixels of the frame along this axis

  Axis(int from, int to, int frameSize)
      : start(from), step(to < from ? -1 : 1), length(std::abs(to - from)), size(frameSize) {}
};

// The steps i of the walk at which the major coordinate start + step * i lies on the frame.
struct StepRange {
  long long first;
  long long last;
};

StepRange stepsOnFrame(const Axis& major) {
  const long long start = major.start;
  const long long lastPixel = major.size - 1;
  if (major.step > 0) {
    return {std::max(0LL, -start), std::min<long long>(major.length, lastPixel - start)};
  }
  return {std::max(0LL, start - lastPixel), std::min<long long>(major.length, start)};
}

// The general case. The minor offset after i major steps is the nearest whole number to
// i * minorLength / majorLength, an exact half staying on the start's side, which is what the
// usual decision-variable loop produces; starting the loop at the first visible step needs
// only that closed form.
void walkLine(IndexedFrame& frame, const Axis& major, const Axis& minor, bool xMajor,
              std::uint8_t colour) {
  const StepRange steps = stepsOnFrame(major);
  if (steps.first > steps.last) {
    return;
  }
  const long long twiceMajor = 2LL * major.length;
  const long long twiceMinor = 2LL * minor.length;
  const long long numerator = steps.first * twiceMinor + major.length - 1;
  long long offset = numerator / twiceMajor;
  long long remainder = numerator % twiceMajor;
  long long along = major.start + major.step * steps.first;
  for (long long i = steps.first; i <= steps.last; ++i) {
    const long long across = minor.start + minor.step * offset;
    if (across >= 0 && across < minor.size) {
      const int a = static_cast<int>(along);
      const int b = static_cast<int>(across);
      if (xMajor) {
        frame.at(a, b) = colour;
      } else {
        frame.at(b, a) = colour;
      }
    }
    along += major.step;
    remainder += twiceMinor;
    if (remainder >= twiceMajor) {
      remainder -= twiceMajor;
      ++offset;
    }
  }
}

}  // namespace

void rasterLine(IndexedFrame& frame, int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (y1 == y2) {
    fillRowClipped(frame, y1, x1, x2, colour);
    return;
  }
  if (x1 == x2) {
    fillColumnClipped(frame, x1, y1, y2, colour);
    return;
  }
  const Axis x(x1, x2, frame.width);
  const Axis y(y1, y2, frame.height);
  if (x.length >= y.length) {
    walkLine(frame, x, y, true, colour);
  } else {
    walkLine(frame, y, x, false, colour);
  }
}

void drawLine(ScreenState& screen, float x1, float y1, float x2, float y2, int colour) {
  const std::uint8_t drawn = selectDrawColour(screen, colour);
  const Pen from{roundCoordinate(x1), roundCoordinate(y1)};
  const Pen to{roundCoordinate(x2), roundCoordinate(y2)};
  rasterLine(screen.frame, from.x, from.y, to.x, to.y, drawn);
  screen.frame.markChanged();
  screen.pen = to;
}

void drawVerticalLines(ScreenState& screen, float left, float right, float top, float bottom) {
  if (!(left <= right)) {
    return;
  }
  const std::uint8_t drawn = selectDrawColour(screen, kOmittedColour);
  screen.frame.markChanged();
  const std::int16_t y1 = roundCoordinate(top);
  const std::int16_t y2 = roundCoordinate(bottom);
  const std::int16_t first = roundCoordinate(left);
  if (static_cast<float>(first) != left || right - left > 32767.0F) {
    // Columns that fall between pixels round one by one, as separate lines would.
    std::int16_t column = first;
    for (float x = left; x <= right; x += 1.0F) {
      column = roundCoordinate(x);
      fillColumnClipped(screen.frame, column, y1, y2, drawn);
    }
    screen.pen = {column, y2};
    return;
  }
  // Whole-numbered columns are consecutive, so the block can be filled row by row, which
  // touches each cache line once instead of once per column.
  const int last = first + static_cast<int>(right - left);
  IndexedFrame& frame = screen.frame;
  const int fromColumn = std::max<int>(first, 0);
  const int toColumn = std::min(last, frame.width - 1);
  const int fromRow = std::max<int>(std::min(y1, y2), 0);
  const int toRow = std::min<int>(std::max(y1, y2), frame.height - 1);
  if (fromColumn <= toColumn && fromRow <= toRow) {
    const auto rowBytes = static_cast<std::size_t>(frame.width);
    const auto count = static_cast<std::size_t>(toColumn - fromColumn) + 1;
    std::uint8_t* pixels = &frame.at(fromColumn, fromRow);
    for (int y = fromRow; y <= toRow; ++y, pixels += rowBytes) {
      fillBytes(pixels, count, drawn);
    }
  }
  screen.pen = {static_cast<std::int16_t>(last), y2};
}

}  // namespace duomaze
