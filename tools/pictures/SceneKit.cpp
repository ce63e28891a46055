/*
 * Drawing helpers for the scenes: palettes in 6-bit components (0 to 63), a repeatable hash noise,
 * and filled shapes built on the screen's line, circle and flood-fill calls. Every palette helper
 * ends in setEntry, which clamps each component and packs the three into one number for
 * setPaletteEntry. Turtle only collects draw-string text, each command followed by a space;
 * nothing is drawn until run passes the string to runDrawString.
 */
#include "pictures/SceneKit.h"

#include <algorithm>
#include <cmath>

#include "screen/DrawString.h"
#include "screen/Graphics.h"

namespace duomaze::pictures {

Colour6 blend(Colour6 a, Colour6 b, double t) {
  // t is clamped to 0..1 and each component rounded: blending 0 and 63 at 0.5 gives 31.5, rounded
  // to 32.
  const auto mix = [t](int from, int to) {
    return static_cast<int>(std::lround(from + (to - from) * std::clamp(t, 0.0, 1.0)));
  };
  return {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
}

void setEntry(ScreenState& screen, int index, Colour6 colour) {
  const auto component = [](int value) { return std::clamp(value, 0, 63); };
  setPaletteEntry(
      screen, index,
      65536 * component(colour.blue) + 256 * component(colour.green) + component(colour.red));
}

void setRamp(ScreenState& screen, int first, int count, Colour6 from, Colour6 to) {
  for (int i = 0; i < count; ++i) {
    setEntry(screen, first + i,
             blend(from, to, count > 1 ? static_cast<double>(i) / (count - 1) : 0));
  }
}

void setRampThrough(ScreenState& screen, int first, int count, const std::vector<Colour6>& stops) {
  const auto segments = static_cast<double>(stops.size() - 1);
  for (int i = 0; i < count; ++i) {
    const double at = count > 1 ? segments * i / (count - 1) : 0.0;
    // Needs at least two stops. The min keeps the last entry on the final segment: with 3 stops
    // and 32 entries, entry 31 gives at 2.0, stop 1, and a blend at t 1.0, which is the last stop.
    const auto stop = std::min(static_cast<std::size_t>(at), stops.size() - 2);
    setEntry(screen, first + i,
             blend(stops[stop], stops[stop + 1], at - static_cast<double>(stop)));
  }
}

// Wrapping unsigned multiplies mix the three integers; the low 24 bits give a value in [0, 1), the
// same each time for the same x, y and seed.
double noise(int x, int y, int seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393U +
                    static_cast<std::uint32_t>(y) * 668265263U +
                    static_cast<std::uint32_t>(seed) * 2246822519U;
  h = (h ^ (h >> 13)) * 1274126177U;
  h ^= h >> 16;
  return static_cast<double>(h & 0xFFFFFFU) / 16777216.0;
}

int rampIndex(int first, int count, double level) {
  // Clamps the level and picks the nearest of count entries: 0.5 over 64 entries gives 31.5,
  // rounded to first + 32.
  return first + static_cast<int>(std::lround(std::clamp(level, 0.0, 1.0) * (count - 1)));
}

void fillPolygon(ScreenState& screen, const std::vector<Point>& corners, int colour) {
  if (corners.size() < 3) {
    return;
  }
  double top = corners.front().y;
  double bottom = top;
  for (const Point& p : corners) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const int firstRow = std::max(0, static_cast<int>(std::ceil(top - 0.5)));
  const int lastRow = std::min(199, static_cast<int>(std::floor(bottom - 0.5)));
  std::vector<double> crossings;
  for (int row = firstRow; row <= lastRow; ++row) {
    const double y = row + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const Point& a = corners[i];
      const Point& b = corners[(i + 1) % corners.size()];
      // An edge counts only when its ends lie on different sides of the row's centre line, so
      // horizontal edges add no crossing and a shared corner counts once.
      if ((a.y <= y) != (b.y <= y)) {
        crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      const double left = std::max(std::ceil(crossings[i] - 0.5), -1.0);
      const double right = std::min(std::floor(crossings[i + 1] - 0.5), 320.0);
      if (left <= right) {
        drawLine(screen, static_cast<float>(left), static_cast<float>(row),
                 static_cast<float>(right), static_cast<float>(row), colour);
      }
    }
  }
}

void fillDisc(ScreenState& screen, Point centre, int radius, int colour) {
  drawCircle(screen, static_cast<float>(centre.x), static_cast<float>(centre.y),
             static_cast<float>(radius), colour);
  floodFill(screen, colour, colour);
}

void shadedDisc(ScreenState& screen, Point centre, int outer, int outerColour, int innerColour) {
  for (int radius = outer; radius >= 1; --radius) {
    // Fills from the rim inwards, each smaller disc over the last: outer 3 from colour 1 to 3
    // gives radius 3 colour 1, radius 2 colour 2, radius 1 colour 3.
    const double t = outer > 1 ? static_cast<double>(outer - radius) / (outer - 1) : 1.0;
    const int colour = outerColour + static_cast<int>(std::lround(t * (innerColour - outerColour)));
    fillDisc(screen, centre, radius, colour);
  }
}

// Appended piece by piece: GCC 12 warns wrongly about chains of string additions at -O3.
Turtle& Turtle::command(std::string_view name, int first, const int* second) {
  commands_.append(name).append(std::to_string(first));
  if (second != nullptr) {
    commands_.append(",").append(std::to_string(*second));
  }
  commands_.push_back(' ');
  return *this;
}

Turtle& Turtle::jumpTo(int x, int y) {
  return command("bm", x, &y);
}

Turtle& Turtle::lineTo(int x, int y) {
  return command("m", x, &y);
}

Turtle& Turtle::colour(int colour) {
  return command("c", colour, nullptr);
}

Turtle& Turtle::fill(int colour) {
  return command("p", colour, &colour);
}

Turtle& Turtle::then(std::string_view commands) {
  commands_ += commands;
  commands_ += ' ';
  return *this;
}

void Turtle::run(ScreenState& screen) const {
  runDrawString(screen, commands_);
}

}  // namespace duomaze::pictures
