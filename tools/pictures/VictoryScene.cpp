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
  setRampThrough(
      screen, kSky, kSkyCount,
      {night, {5, 5, 20}, {14, 9, 30}, {32, 14, 34}, {52, 24, 26}, {62, 40, 20}, {63, 54, 30}});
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
// horizon's colours.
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

// A hedge block of the maze: from across1 to across2 and depth1 to depth2, `height` high.
struct Hedge {
  double across1;
  double depth1;
  double across2;
  double depth2;
};

void drawHedge(ScreenState& screen, const Hedge& h) {
  constexpr double kHeight = 0.32;
  const double far = distance(h.depth2);
  const double near = distance(h.depth1);
  const int front = rampIndex(kHedgeFront, 16, near);
  const int side = rampIndex(kHedgeFront, 16, std::min(1.0, (near + far) / 2 + 0.08));
  const int top = rampIndex(kHedgeTop, 16, (near + far) / 2);
  // The side that faces the middle of the picture, then the front, then the top.
  const double inner = h.across1 > 0 ? h.across1 : h.across2;
  if (h.across1 > 0 || h.across2 < 0) {
    fillPolygon(screen,
                {ground(inner, h.depth1), ground(inner, h.depth2), ground(inner, h.depth2, kHeight),
                 ground(inner, h.depth1, kHeight)},
                side);
  }
  fillPolygon(screen,
              {ground(h.across1, h.depth1), ground(h.across2, h.depth1),
               ground(h.across2, h.depth1, kHeight), ground(h.across1, h.depth1, kHeight)},
              front);
  fillPolygon(screen,
              {ground(h.across1, h.depth1, kHeight), ground(h.across2, h.depth1, kHeight),
               ground(h.across2, h.depth2, kHeight), ground(h.across1, h.depth2, kHeight)},
              top);
  // Leaves: specks of the top's colour on the front face.
  const Point a = ground(h.across1, h.depth1, kHeight);
  const Point b = ground(h.across2, h.depth1);
  for (int i = 0; i < static_cast<int>((b.x - a.x) * (b.y - a.y) / 14); ++i) {
    const double x = a.x + noise(i, static_cast<int>(a.x), 13) * (b.x - a.x);
    const double y = a.y + noise(i, static_cast<int>(a.y), 14) * (b.y - a.y);
    plotPoint(screen, static_cast<float>(x), static_cast<float>(y), top);
  }
}

void drawGround(ScreenState& screen) {
  for (int y = static_cast<int>(kHorizon); y < 200; ++y) {
    const double depth = 80.0 / (y + 0.5 - kHorizon);
    drawLine(screen, 0, static_cast<float>(y), 319, static_cast<float>(y),
             rampIndex(kGrass, 16, distance(depth)));
  }
  // The path from the gate to the sun.
  fillPolygon(screen,
              {ground(-0.9, 1.0), ground(0.9, 1.0), ground(0.12, 60.0), ground(-0.12, 60.0)},
              kPath + 1);
  for (int y = static_cast<int>(kHorizon) + 1; y < 200; y += 2) {
    const double depth = 80.0 / (y + 0.5 - kHorizon);
    const Point left = ground(-0.9 + 0.78 * distance(depth) * 0, depth);
    const Point right = ground(0.9, depth);
    const int shade = rampIndex(kPath, 8, 0.2 + 0.8 * distance(depth));
    drawLine(screen, static_cast<float>(left.x + 3), static_cast<float>(y),
             static_cast<float>(right.x - 3), static_cast<float>(y), shade);
  }
}

void drawMaze(ScreenState& screen) {
  // Far to near, so that nearer hedges cover farther ones.
  const std::vector<Hedge> hedges = {
      {-9.0, 14.0, -0.8, 14.6}, {0.8, 14.0, 9.0, 14.6},       {-5.0, 10.0, -2.2, 10.5},
      {2.6, 10.0, 6.0, 10.5},   {-1.4, 9.0, -0.8, 14.0},      {0.8, 9.0, 1.4, 14.0},
      {-7.0, 7.0, -3.0, 7.5},   {1.4, 7.0, 4.0, 7.5},         {-3.0, 5.2, -0.8, 7.5},
      {5.0, 5.0, 5.6, 10.0},    {0.8, 4.2, 2.6, 4.7},         {-6.0, 3.6, -3.4, 4.1},
      {3.4, 3.0, 7.0, 3.5},     {-0.8 - 0.5, 2.2, -0.8, 5.2},
  };
  for (const Hedge& hedge : hedges) {
    drawHedge(screen, hedge);
  }
}

// The exit: two stone pillars with round finials.
void drawGate(ScreenState& screen) {
  for (const double side : {-1.0, 1.0}) {
    const double inner = side * 1.0;
    const double outer = side * 1.5;
    const Point bottomInner = ground(inner, 1.25);
    const Point bottomOuter = ground(outer, 1.25);
    const Point topInner = ground(inner, 1.25, 0.75);
    const Point topOuter = ground(outer, 1.25, 0.75);
    fillPolygon(screen, {bottomInner, bottomOuter, topOuter, topInner}, kStoneGate + 2);
    // Lit edge towards the sun.
    drawLine(screen, static_cast<float>(topInner.x), static_cast<float>(topInner.y),
             static_cast<float>(bottomInner.x), static_cast<float>(bottomInner.y), kStoneGate + 6);
    const Point cap{(topInner.x + topOuter.x) / 2, topInner.y - 6};
    shadedDisc(screen, cap, 7, kStoneGate + 1, kStoneGate + 5);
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
  drawGate(screen);
  drawHero(screen, 146, 184, kHero + 1);
  drawHero(screen, 174, 186, kHero + 2);
}

}  // namespace duomaze::pictures
