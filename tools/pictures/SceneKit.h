#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/ScreenState.h"

// Small drawing helpers for the closing pictures, all built on the screen services: palette
// entries, lines, circles, flood fills, points and draw strings.
namespace duomaze::pictures {

// A palette colour, each component 0 to 63.
struct Colour6 {
  int red = 0;
  int green = 0;
  int blue = 0;
};

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// The colour a fraction t of the way from a to b.
[[nodiscard]] Colour6 blend(Colour6 a, Colour6 b, double t);

void setEntry(ScreenState& screen, int index, Colour6 colour);

// Entries first to first + count - 1 blend evenly from `from` to `to`, both ends included.
void setRamp(ScreenState& screen, int first, int count, Colour6 from, Colour6 to);

// A ramp through several stops, evenly spaced over the entries.
void setRampThrough(ScreenState& screen, int first, int count, const std::vector<Colour6>& stops);

// A repeatable value in [0, 1) for a pixel and a seed, the same on every machine.
[[nodiscard]] double noise(int x, int y, int seed);

// Palette index first + round(level * (count - 1)), with level clamped to [0, 1].
[[nodiscard]] int rampIndex(int first, int count, double level);

// A polygon filled row by row with horizontal lines (even-odd rule, pixel centres).
void fillPolygon(ScreenState& screen, const std::vector<Point>& corners, int colour);

// A circle in the colour, filled inside up to itself. The colour must not occur inside yet.
void fillDisc(ScreenState& screen, Point centre, int radius, int colour);

// Discs from radius `outer` down to 1, each in its own colour, stepping from the ramp's
// outer colour to its inner one: a shaded ball or a glow.
void shadedDisc(ScreenState& screen, Point centre, int outer, int outerColour, int innerColour);

// Commands of the draw-string language, gathered and run at once.
class Turtle {
 public:
  Turtle& jumpTo(int x, int y);  // bm x,y
  Turtle& lineTo(int x, int y);  // m x,y
  Turtle& colour(int colour);    // c n
  Turtle& fill(int colour);      // p n,n: fill up to the same colour
  Turtle& then(std::string_view commands);
  void run(ScreenState& screen) const;
  [[nodiscard]] const std::string& commands() const { return commands_; }

 private:
  Turtle& command(std::string_view name, int first, const int* second);

  std::string commands_;
};

}  // namespace duomaze::pictures
