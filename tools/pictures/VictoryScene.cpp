// "victory": the sun rising over the maze, seen from its exit, and the two heroes in the gate.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pictures/SceneKit.h"
#include "pictures/Scenes.h"
#include "screen/Graphics.h"

namespace duomaze::pictures {

namespace {

constexpr int kTextColour = 2;
constexpr int kSky = 16;  // 120 entries: one a row from the top of the sky down to the horizon
constexpr int kSkyCount = 120;
constexpr int kSun = 136;         // 16 entries, rim to core
constexpr int kCloud = 152;       // 8 entries
constexpr int kHedgeFront = 160;  // 16 entries, near to far
constexpr int kHedgeTop = 176;    // 16 entries
constexpr int kGrass = 192;       // 16 entries
constexpr int kPath = 208;        // 8 entries
constexpr int kHero = 216;        // 4 entries: silhouette, cloaks, rim light
constexpr int kBird = 228;
constexpr int kStoneGate = 230;  // 8 entries
constexpr int kStar = 240;       // 4 entries

constexpr double kHorizon = 120.0;
constexpr Point kSunCentre{160, 119};

// The ground plane: depth z from 1 (the bottom row) to the horizon, across u from the middle.
Point ground(double across, double depth, double height = 0.0) {
  return {160.0 + 90.0 * across / depth, kHorizon + (80.0 - 90.0 * height) / depth};
}

// 0 for the nearest things, 1 at the horizon.
double distance(double depth) {
  return std::clamp(1.0 - 1.0 / depth, 0.0, 1.0);
}

void setPalette(ScreenState& screen) {
  const Colour6 night{2, 3, 12};
  setEntry(screen, 0, night);
  setEntry(screen, kTextColour, {63, 57, 22});
  setRampThrough(screen, kSky, kSkyCount,
                 {night,
                  night,
                  {5, 5, 20},
                  {14, 9, 30},
                  {32, 14, 34},
                  {52, 24, 26},
                  {62, 40, 20},
                  {63, 54, 30}});
  setRampThrough(screen, kSun, 16, {{63, 36, 8}, {63, 52, 20}, {63, 62, 44}, {63, 63, 58}});
  setRampThrough(screen, kCloud, 8, {{18, 10, 24}, {40, 18, 26}, {62, 36, 24}, {63, 52, 34}});
  setRampThrough(screen, kHedgeFront, 16, {{2, 7, 4}, {8, 12, 10}, {30, 20, 24}});
  setRampThrough(screen, kHedgeTop, 16, {{14, 30, 8}, {30, 34, 14}, {50, 38, 26}});
  setRampThrough(screen, kGrass, 16, {{4, 10, 4}, {12, 14, 10}, {40, 26, 24}});
  setRamp(screen, kPath, 8, {46, 36, 22}, {63, 50, 32});
  setEntry(screen, kHero, {4, 3, 8});
  setEntry(screen, kHero + 1, {10, 14, 40});
  setEntry(screen, kHero + 2, {42, 8, 10});
  setEntry(screen, kHero + 3, {63, 50, 22});
  setEntry(screen, kBird, {8, 5, 14});
  setRamp(screen, kStoneGate, 8, {8, 7, 10}, {50, 40, 30});
  setRamp(screen, kStar, 4, {20, 22, 36}, {60, 62, 63});
}

// The sky: each row its own entry, and a glow around the sun that lifts it towards the
// horizon's colours. The top rows keep the night blue of entry 0, the colour of the text cells.
void drawSky(ScreenState& screen) {
  for (int y = 0; y < kHorizon; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double dx = (x - kSunCentre.x) / 150.0;
      const double dy = (y - kSunCentre.y) / 70.0;
      const double glow = 34.0 / (1.0 + 3.0 * (dx * dx + dy * dy));
      const double row = y + glow * (0.4 + 0.6 * y / kHorizon) + 2.0 * (noise(x, y, 11) - 0.5);
      plotPoint(screen, static_cast<float>(x), static_cast<float>(y),
                rampIndex(kSky, kSkyCount, row / (kSkyCount - 1)));
    }
  }
  // The last stars, away from the text at the top left.
  for (int i = 0; i < 70; ++i) {
    const int x = static_cast<int>(noise(i, 1, 12) * 320);
    const int y = static_cast<int>(std::pow(noise(i, 2, 12), 2.0) * 60);
    if ((y > 18 || x > 300) && std::abs(x - kSunCentre.x) > 60) {
      plotPoint(screen, static_cast<float>(x), static_cast<float>(y), kStar + i % 4);
    }
  }
}

// Streaks of cloud lit from below, one line per row.
void drawCloud(ScreenState& screen, double x, double y, double width) {
  for (int row = 0; row < 6; ++row) {
    const double half = width * std::sqrt(1.0 - std::pow((row - 2.5) / 3.0, 2.0)) / 2.0;
    const double shift = 6.0 * std::sin(row * 1.3);
    drawLine(screen, static_cast<float>(x - half + shift), static_cast<float>(y + row),
             static_cast<float>(x + half + shift), static_cast<float>(y + row), kCloud + 2 + row);
  }
}

void drawSun(ScreenState& screen) {
  shadedDisc(screen, kSunCentre, 26, kSun, kSun + 15);
}

// A hedge block of the maze, from across1 to across2 and from depth1 (near) to depth2 (far).
struct Hedge {
  double across1;
  double depth1;
  double across2;
  double depth2;
};

constexpr double kHedgeHeight = 0.62;
constexpr double kGateDepth = 4.2;
constexpr double kCorridor = 0.8;  // half the width of the path between the hedges

void drawHedge(ScreenState& screen, const Hedge& h) {
  const double far = distance(h.depth2);
  const double near = distance(h.depth1);
  const int front = rampIndex(kHedgeFront, 16, near);
  const int side = rampIndex(kHedgeFront, 16, std::min(1.0, (near + far) / 2 + 0.1));
  const int top = rampIndex(kHedgeTop, 16, near);
  // The end that faces the middle of the picture, then the front, then the top.
  if (h.across1 > 0 || h.across2 < 0) {
    const double inner = h.across1 > 0 ? h.across1 : h.across2;
    fillPolygon(screen,
                {ground(inner, h.depth1), ground(inner, h.depth2),
                 ground(inner, h.depth2, kHedgeHeight), ground(inner, h.depth1, kHedgeHeight)},
                side);
  }
  fillPolygon(
      screen,
      {ground(h.across1, h.depth1), ground(h.across2, h.depth1),
       ground(h.across2, h.depth1, kHedgeHeight), ground(h.across1, h.depth1, kHedgeHeight)},
      front);
  fillPolygon(
      screen,
      {ground(h.across1, h.depth1, kHedgeHeight), ground(h.across2, h.depth1, kHedgeHeight),
       ground(h.across2, h.depth2, kHedgeHeight), ground(h.across1, h.depth2, kHedgeHeight)},
      top);
  // Leaves: specks of light on the front face, denser near its top.
  const Point a = ground(h.across1, h.depth1, kHedgeHeight);
  const Point b = ground(h.across2, h.depth1);
  const int specks = static_cast<int>((b.x - a.x) * (b.y - a.y) / 9);
  for (int i = 0; i < specks; ++i) {
    const double x = a.x + noise(i, static_cast<int>(a.x * 7 + b.y), 13) * (b.x - a.x);
    const double y =
        a.y + std::pow(noise(i, static_cast<int>(a.y * 5 + b.x), 14), 1.8) * (b.y - a.y);
    plotPoint(screen, static_cast<float>(x), static_cast<float>(y), i % 3 == 0 ? top : front + 1);
  }
}

// Grass inside the maze and the meadow beyond it, point by point with a little texture.
void drawGround(ScreenState& screen) {
  for (int y = static_cast<int>(kHorizon); y < 200; ++y) {
    const double depth = 80.0 / (y + 0.5 - kHorizon);
    for (int x = 0; x < 320; ++x) {
      const double level = distance(depth) + 0.09 * (noise(x, y, 15) - 0.5);
      plotPoint(screen, static_cast<float>(x), static_cast<float>(y), rampIndex(kGrass, 16, level));
    }
  }
  // The path through the maze to the gate, and on across the meadow towards the sun.
  for (int y = static_cast<int>(kHorizon) + 1; y < 200; ++y) {
    const double depth = 80.0 / (y + 0.5 - kHorizon);
    const double half = depth < kGateDepth ? kCorridor : kCorridor * kGateDepth / depth;
    const Point left = ground(-half, depth);
    const Point right = ground(half, depth);
    drawLine(screen, static_cast<float>(left.x), static_cast<float>(y), static_cast<float>(right.x),
             static_cast<float>(y), rampIndex(kPath, 8, 0.15 + 0.85 * distance(depth)));
  }
  for (int i = 0; i < 90; ++i) {
    const double depth = 1.0 + 3.0 * noise(i, 1, 16);
    const Point stone = ground((noise(i, 2, 16) - 0.5) * 2 * kCorridor * 0.9, depth);
    plotPoint(screen, static_cast<float>(stone.x), static_cast<float>(stone.y), kPath);
  }
}

// The way out: two stone pillars in the maze's outer wall, an arch between them and a round
// stone on each pillar. The sun rises in the archway.
void drawGate(ScreenState& screen) {
  constexpr double kHeight = 1.45;
  for (const double side : {-1.0, 1.0}) {
    const double inner = side * kCorridor;
    const double outer = side * (kCorridor + 0.55);
    const Point bottomInner = ground(inner, kGateDepth);
    const Point bottomOuter = ground(outer, kGateDepth);
    const Point topInner = ground(inner, kGateDepth, kHeight);
    const Point topOuter = ground(outer, kGateDepth, kHeight);
    fillPolygon(screen, {bottomInner, bottomOuter, topOuter, topInner}, kStoneGate + 2);
    drawLine(screen, static_cast<float>(topInner.x), static_cast<float>(topInner.y),
             static_cast<float>(bottomInner.x), static_cast<float>(bottomInner.y), kStoneGate + 6);
    for (int course = 1; course < 5; ++course) {
      const double y = topInner.y + (bottomInner.y - topInner.y) * course / 5.0;
      drawLine(screen, static_cast<float>(std::min(topInner.x, topOuter.x)), static_cast<float>(y),
               static_cast<float>(std::max(topInner.x, topOuter.x)), static_cast<float>(y),
               kStoneGate);
    }
    const Point cap{(topInner.x + topOuter.x) / 2, topInner.y - 4};
    shadedDisc(screen, cap, 4, kStoneGate + 1, kStoneGate + 5);
  }
  const Point left = ground(-kCorridor, kGateDepth, kHeight);
  const Point right = ground(kCorridor, kGateDepth, kHeight);
  const double radius = (right.x - left.x) / 2;
  for (int ring = 0; ring < 4; ++ring) {
    drawCircle(screen, static_cast<float>((left.x + right.x) / 2), static_cast<float>(left.y),
               static_cast<float>(radius + ring), kStoneGate + (ring == 0 ? 6 : 2),
               ArcAngles{0.0F, 3.1416F});
  }
}

void drawMaze(ScreenState& screen) {
  // Far to near, so that nearer things cover farther ones: the outer wall, the gate in it, the
  // inner walls, and last the walls along the path.
  drawHedge(screen, {-40.0, kGateDepth, -kCorridor - 0.5, kGateDepth + 0.5});
  drawHedge(screen, {kCorridor + 0.5, kGateDepth, 40.0, kGateDepth + 0.5});
  drawGate(screen);
  const std::vector<Hedge> hedges = {
      {-9.0, 3.3, -3.4, 3.7},
      {2.4, 3.3, 7.0, 3.7},
      {-3.4, 2.6, -3.0, 3.7},
      {-6.0, 2.4, -2.2, 2.7},
      {3.6, 2.0, 4.0, 3.3},
      {-kCorridor - 0.4, 2.5, -kCorridor, kGateDepth},
      {kCorridor, 2.9, kCorridor + 0.4, kGateDepth},
      {1.8, 1.7, 6.0, 2.0},
      {-4.5, 1.6, -2.0, 1.9},
      {-kCorridor - 0.4, 1.0, -kCorridor, 2.1},
      {kCorridor, 1.0, kCorridor + 0.4, 2.5},
  };
  for (const Hedge& hedge : hedges) {
    drawHedge(screen, hedge);
  }
}

// A hero seen from behind against the light, arms raised; cloak in its own colour.
void drawHero(ScreenState& screen, int x, int feet, int cloak) {
  fillPolygon(screen,
              {{x - 6.0, feet - 24.0},
               {x + 6.0, feet - 24.0},
               {x + 8.0, feet - 6.0},
               {x - 8.0, feet - 6.0}},
              cloak);
  Turtle legs;
  legs.colour(kHero).jumpTo(x - 3, feet - 6).then("d6 l1").jumpTo(x + 3, feet - 6).then("d6 r1");
  legs.run(screen);
  for (int offset = 0; offset < 2; ++offset) {
    Turtle arms;
    arms.colour(kHero)
        .jumpTo(x - 5 + offset, feet - 22)
        .then("h5 u6")
        .jumpTo(x + 5 - offset, feet - 22)
        .then("e5 u6");
    arms.run(screen);
  }
  shadedDisc(screen, {static_cast<double>(x), feet - 29.0}, 5, kHero, kHero);
  // Rim light from the sun on the top of the head and the shoulders.
  drawCircle(screen, static_cast<float>(x), static_cast<float>(feet - 29), 5, kHero + 3,
             ArcAngles{0.6F, 2.5F});
  drawLine(screen, static_cast<float>(x - 6), static_cast<float>(feet - 24),
           static_cast<float>(x + 6), static_cast<float>(feet - 24), kHero + 3);
}

void drawBird(ScreenState& screen, int x, int y) {
  drawCircle(screen, static_cast<float>(x - 3), static_cast<float>(y + 2), 3, kBird,
             ArcAngles{0.3F, 2.8F});
  drawCircle(screen, static_cast<float>(x + 3), static_cast<float>(y + 2), 3, kBird,
             ArcAngles{0.3F, 2.8F});
}

}  // namespace

void drawVictoryScene(Services& services) {
  setScreenMode(services, ScreenMode::Mode320x200x256);
  ScreenState& screen = services.screen;
  setPalette(screen);
  drawSky(screen);
  drawCloud(screen, 70, 62, 90);
  drawCloud(screen, 250, 48, 110);
  drawCloud(screen, 200, 84, 70);
  drawSun(screen);
  drawBird(screen, 214, 70);
  drawBird(screen, 232, 62);
  drawBird(screen, 246, 74);
  drawGround(screen);
  drawMaze(screen);
  drawHero(screen, 146, 184, kHero + 1);
  drawHero(screen, 174, 186, kHero + 2);
}

}  // namespace duomaze::pictures
