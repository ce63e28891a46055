#include <array>
#include <cmath>
#include <numbers>

#include "screen/Graphics.h"
#include "screen/Raster.h"
#include "screen/RuntimeError.h"

namespace duomaze {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kFullTurn = 2.0F * kPi;
constexpr float kEighthTurnLength = 0.70710677F;  // one eighth of the circle, in radii
constexpr int kLargestRadius = 32767;

// The midpoint walk over one eighth of the circle: (a, b) from (0, r), a growing, b shrinking.
// The caller mirrors each offset into the eight octants.
template <typename Visit>
void walkMidpointCircle(int radius, Visit visit) {
  int a = 0;
  int b = radius;
  int decision = 1 - radius;
  for (;;) {
    visit(a, b);
    if (a >= b) {
      return;
    }
    if (decision < 0) {
      decision += 2 * a + 3;
    } else {
      decision += 2 * (a - b) + 5;
      --b;
    }
    ++a;
  }
}

struct OctantPoint {
  int x;
  int y;
  int position;  // whole-number position along the circle, counter-clockwise from east
};

// The eight mirror images of offset (a, b) around the centre, octant 0 (east to north-east)
// first, counter-clockwise. Screen rows grow downwards, so "up" is -y. An even octant counts
// its position from the octant's start, an odd one back from its end, so that a is the
// distance from the nearer axis in both.
std::array<OctantPoint, 8> octantPoints(int cx, int cy, int a, int b, int q) {
  return {{{cx + b, cy - a, a},
           {cx + a, cy - b, 2 * q - a},
           {cx - a, cy - b, 2 * q + a},
           {cx - b, cy - a, 4 * q - a},
           {cx - b, cy + a, 4 * q + a},
           {cx - a, cy + b, 6 * q - a},
           {cx + a, cy + b, 6 * q + a},
           {cx + b, cy + a, 8 * q - a}}};
}

// The position of an angle (0 to 2 pi) on the same scale as the octant points.
int anglePosition(float angle, int radius, int q) {
  const int k = static_cast<int>(std::floor(4.0F * angle / kPi));
  const int h = (k + 1) / 2;
  const bool sine = k == 0 || k == 3 || k == 4 || k == 7;
  const float along =
      static_cast<float>(radius) * std::fabs(sine ? std::sin(angle) : std::cos(angle));
  const auto base = static_cast<float>(2 * h * q);
  return static_cast<int>(std::nearbyint(k % 2 == 0 ? base + along : base - along));
}

// Which positions an arc covers; a start beyond the end means the arc passes through east.
struct ArcSpan {
  int start;
  int end;
  [[nodiscard]] bool covers(int position) const {
    return start <= end ? position >= start && position <= end
                        : position <= end || position >= start;
  }
};

float checkedAngle(float angle) {
  if (!(std::fabs(angle) <= kFullTurn)) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  return angle;
}

// A negative arc angle also draws the radius to the arc's point at that angle.
void drawRadiusIfNegative(IndexedFrame& frame, int cx, int cy, int radius, float angle,
                          std::uint8_t colour) {
  if (!(angle < 0.0F)) {
    return;
  }
  const float magnitude = -angle;
  const auto r = static_cast<float>(radius);
  const int x = cx + static_cast<int>(std::nearbyint(r * std::cos(magnitude)));
  const int y = cy - static_cast<int>(std::nearbyint(r * std::sin(magnitude)));
  rasterLine(frame, cx, cy, x, y, colour);
}

void drawArc(IndexedFrame& frame, int cx, int cy, int radius, ArcAngles angles,
             std::uint8_t colour) {
  const float start = checkedAngle(angles.start);
  const float end = checkedAngle(angles.end);
  const int q = static_cast<int>(std::nearbyint(kEighthTurnLength * static_cast<float>(radius)));
  const ArcSpan span{anglePosition(std::fabs(start), radius, q),
                     anglePosition(std::fabs(end), radius, q)};
  walkMidpointCircle(radius, [&](int a, int b) {
    for (const OctantPoint& point : octantPoints(cx, cy, a, b, q)) {
      if (span.covers(point.position)) {
        plotClipped(frame, point.x, point.y, colour);
      }
    }
  });
  drawRadiusIfNegative(frame, cx, cy, radius, start, colour);
  drawRadiusIfNegative(frame, cx, cy, radius, end, colour);
}

void drawWholeCircle(IndexedFrame& frame, int cx, int cy, int radius, std::uint8_t colour) {
  walkMidpointCircle(radius, [&](int a, int b) {
    plotClipped(frame, cx + b, cy - a, colour);
    plotClipped(frame, cx + a, cy - b, colour);
    plotClipped(frame, cx - a, cy - b, colour);
    plotClipped(frame, cx - b, cy - a, colour);
    plotClipped(frame, cx - b, cy + a, colour);
    plotClipped(frame, cx - a, cy + b, colour);
    plotClipped(frame, cx + a, cy + b, colour);
    plotClipped(frame, cx + b, cy + a, colour);
  });
}

}  // namespace

void drawCircle(ScreenState& screen, float centreX, float centreY, float radius, int colour,
                std::optional<ArcAngles> angles) {
  const std::uint8_t drawn = selectDrawColour(screen, colour);
  screen.pen = {roundCoordinate(centreX), roundCoordinate(centreY)};
  const float rounded = std::nearbyint(radius);
  if (rounded < 0.0F || std::isnan(rounded)) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  if (rounded > static_cast<float>(kLargestRadius)) {
    throw RuntimeError(kOverflow);
  }
  const int r = static_cast<int>(rounded);
  screen.frame.markChanged();
  if (angles) {
    drawArc(screen.frame, screen.pen.x, screen.pen.y, r, *angles, drawn);
  } else {
    drawWholeCircle(screen.frame, screen.pen.x, screen.pen.y, r, drawn);
  }
}

}  // namespace duomaze
