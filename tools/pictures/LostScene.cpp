// "lost": a dungeon lit by two torches, a tombstone with a skull and crossed bones before it.
#include <algorithm>
#include <cmath>

#include "pictures/SceneKit.h"
#include "pictures/Scenes.h"
#include "screen/Graphics.h"

namespace duomaze::pictures {

namespace {

constexpr int kTextColour = 2;
constexpr int kStone = 16;  // 64 entries: wall stone from darkness to torch-lit
constexpr int kStoneCount = 64;
constexpr int kMortar = 80;  // 32 entries
constexpr int kMortarCount = 32;
constexpr int kFloor = 112;  // 32 entries
constexpr int kFloorCount = 32;
constexpr int kIron = 144;   // 8 entries
constexpr int kWood = 152;   // 8 entries
constexpr int kFlame = 160;  // 12 entries, from the outer red to the white core
constexpr int kTomb = 172;   // 16 entries
constexpr int kTombCount = 16;
constexpr int kBone = 188;  // 8 entries
constexpr int kMoss = 196;  // 4 entries
constexpr int kWeb = 200;   // 4 entries
constexpr int kTombOutline = 204;
constexpr int kEngraving = 205;
constexpr int kSocket = 206;
constexpr int kBoneOutline = 207;

constexpr int kFloorTop = 140;
constexpr Point kTorches[] = {{46, 78}, {274, 78}};

void setPalette(ScreenState& screen) {
  setEntry(screen, 0, {0, 0, 0});
  setEntry(screen, kTextColour, {63, 26, 16});
  setRampThrough(screen, kStone, kStoneCount, {{0, 0, 0}, {12, 8, 6}, {34, 25, 17}, {58, 46, 32}});
  setRampThrough(screen, kMortar, kMortarCount, {{0, 0, 0}, {6, 4, 3}, {26, 20, 14}});
  setRampThrough(screen, kFloor, kFloorCount, {{0, 0, 0}, {10, 8, 7}, {30, 24, 18}, {50, 40, 28}});
  setRamp(screen, kIron, 8, {2, 2, 3}, {30, 30, 34});
  setRamp(screen, kWood, 8, {8, 4, 2}, {34, 20, 10});
  setRampThrough(screen, kFlame, 12, {{40, 4, 0}, {63, 24, 0}, {63, 50, 8}, {63, 63, 48}});
  setRampThrough(screen, kTomb, kTombCount, {{6, 7, 9}, {22, 23, 26}, {46, 46, 48}});
  setRamp(screen, kBone, 8, {16, 13, 9}, {60, 56, 44});
  setRamp(screen, kMoss, 4, {4, 10, 3}, {14, 26, 8});
  setRamp(screen, kWeb, 4, {14, 14, 16}, {44, 44, 46});
  setEntry(screen, kTombOutline, {4, 4, 6});
  setEntry(screen, kEngraving, {3, 3, 5});
  setEntry(screen, kSocket, {1, 0, 0});
  setEntry(screen, kBoneOutline, {12, 9, 6});
}

// Torchlight at a point: a little ambient light plus each torch falling off with distance.
double torchLight(double x, double y) {
  double light = 0.05;
  for (const Point& torch : kTorches) {
    const double dx = (x - torch.x) / 70.0;
    const double dy = (y - torch.y) / 60.0;
    light += 0.95 / (1.0 + dx * dx + dy * dy) - 0.05;
  }
  return std::max(light, 0.0);
}

// The vault above is in darkness: the light fades out towards the top rows.
double vaultShade(int y) {
  return std::clamp((y - 10) / 60.0, 0.0, 1.0);
}

void drawWall(ScreenState& screen) {
  constexpr int kCourse = 12;
  constexpr int kBrick = 28;
  for (int y = 0; y < kFloorTop; ++y) {
    const int course = y / kCourse;
    const int shift = course % 2 == 0 ? 0 : kBrick / 2;
    for (int x = 0; x < 320; ++x) {
      const int brick = (x + shift) / kBrick;
      const bool mortar = y % kCourse == 0 || (x + shift) % kBrick == 0;
      const double tone = 0.75 + 0.35 * noise(brick, course, 1) + 0.12 * (noise(x, y, 2) - 0.5);
      const double light = torchLight(x, y) * vaultShade(y) * tone;
      const int colour = mortar ? rampIndex(kMortar, kMortarCount, light * 0.8)
                                : rampIndex(kStone, kStoneCount, light);
      plotPoint(screen, static_cast<float>(x), static_cast<float>(y), colour);
    }
  }
}

// Flagstones in perspective towards a vanishing point above the floor's far edge.
void drawFloor(ScreenState& screen) {
  for (int y = kFloorTop; y < 200; ++y) {
    const double depth = 800.0 / (y - 100);  // 20 at the far edge, 8 at the bottom
    for (int x = 0; x < 320; ++x) {
      const double across = (x - 160) * depth / 40.0;
      const double row = depth / 3.0;
      const double shift = static_cast<int>(std::floor(row)) % 2 == 0 ? 0.0 : 0.5;
      const double column = across / 4.0 + shift;
      const bool joint = row - std::floor(row) < 0.08 || column - std::floor(column) < 0.05;
      const double tone = 0.8 +
                          0.3 * noise(static_cast<int>(std::floor(column)) + 50,
                                      static_cast<int>(std::floor(row)), 3) +
                          0.1 * (noise(x, y, 4) - 0.5);
      const double light = torchLight(x, (y - kFloorTop) * 2.5 + 60) * tone * (joint ? 0.45 : 1.0);
      plotPoint(screen, static_cast<float>(x), static_cast<float>(y),
                rampIndex(kFloor, kFloorCount, light));
    }
  }
}

void drawChain(ScreenState& screen, int x, int bottom) {
  // Below the text rows: the chain comes down out of the dark vault.
  for (int y = 18, link = 0; y < bottom; y += 5, ++link) {
    const int shade = kIron + 2 + (link % 2) * 3;
    if (link % 2 == 0) {
      drawCircle(screen, static_cast<float>(x), static_cast<float>(y), 3, shade);
    } else {
      drawLine(screen, static_cast<float>(x), static_cast<float>(y - 3), static_cast<float>(x),
               static_cast<float>(y + 3), shade);
    }
  }
  // A shackle at the end.
  drawCircle(screen, static_cast<float>(x), static_cast<float>(bottom + 4), 5, kIron + 6,
             ArcAngles{3.1416F, 6.283F});
}

// A small web in the top right corner, clear of the columns the closing lines may use.
void drawCobweb(ScreenState& screen) {
  const Point corner{319, 0};
  for (int spoke = 0; spoke <= 5; ++spoke) {
    const double angle = 3.14159 + spoke * (3.14159 / 2) / 5;
    drawLine(screen, static_cast<float>(corner.x), static_cast<float>(corner.y),
             static_cast<float>(corner.x + 23 * std::cos(angle)),
             static_cast<float>(corner.y - 23 * std::sin(angle)), kWeb + 1);
  }
  for (int ring = 1; ring <= 4; ++ring) {
    drawCircle(screen, static_cast<float>(corner.x), static_cast<float>(corner.y),
               static_cast<float>(ring * 6 - 1), kWeb + (ring % 2) + 1,
               ArcAngles{3.1416F, 4.7124F});
  }
}

void drawTorch(ScreenState& screen, Point at) {
  const int x = static_cast<int>(at.x);
  const int y = static_cast<int>(at.y);
  // Iron bracket on the wall and a wooden handle.
  fillPolygon(
      screen,
      {{at.x - 5, at.y + 20}, {at.x + 5, at.y + 20}, {at.x + 3, at.y + 26}, {at.x - 3, at.y + 26}},
      kIron + 3);
  fillPolygon(
      screen,
      {{at.x - 3, at.y + 4}, {at.x + 3, at.y + 4}, {at.x + 2, at.y + 22}, {at.x - 2, at.y + 22}},
      kWood + 4);
  drawLine(screen, static_cast<float>(x - 1), static_cast<float>(y + 5), static_cast<float>(x - 1),
           static_cast<float>(y + 21), kWood + 7);
  // The flame: nested tongues, each outlined in its colour and filled.
  const int sizes[] = {10, 7, 4};
  const int colours[] = {kFlame + 2, kFlame + 6, kFlame + 10};
  for (int i = 0; i < 3; ++i) {
    const int s = sizes[i];
    Turtle flame;
    flame.colour(colours[i])
        .jumpTo(x, y + 4 - s * 2 + 2)
        .lineTo(x + s / 2, y + 4 - s)
        .lineTo(x + s * 2 / 3, y + 2)
        .lineTo(x + s / 3, y + 4)
        .lineTo(x - s / 3, y + 4)
        .lineTo(x - s * 2 / 3, y + 2)
        .lineTo(x - s / 2, y + 4 - s)
        .lineTo(x, y + 4 - s * 2 + 2)
        .jumpTo(x, y + 4 - s / 2)
        .fill(colours[i]);
    flame.run(screen);
  }
}

// Engraved letters in the draw-string language, 6 wide and 10 high from the bottom left.
void engrave(ScreenState& screen, int x, int y) {
  const char* letters[] = {"u10 r4 f1 d3 g1 l4 br2 f3 d2", "r4 bl2 u10 bl2 r4",
                           "u10 r4 f1 d3 g1 l4"};
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 3; ++i) {
      Turtle().colour(kEngraving).jumpTo(x + i * 9 + pass, y).then(letters[i]).run(screen);
    }
  }
  // A cross above the letters.
  Turtle().colour(kEngraving).jumpTo(x + 12, y - 16).then("u14 bd4 bl4 r8").run(screen);
  Turtle().colour(kEngraving).jumpTo(x + 13, y - 16).then("u14").run(screen);
}

void drawTombstone(ScreenState& screen) {
  constexpr int kLeft = 126;
  constexpr int kRight = 194;
  constexpr int kShoulder = 104;
  constexpr int kBase = 162;
  constexpr double kRadius = (kRight - kLeft) / 2.0;
  constexpr double kCentre = (kLeft + kRight) / 2.0;
  // Shadow on the floor behind and around the foot of the stone.
  fillPolygon(screen,
              {{kLeft - 14, kBase + 6},
               {kRight + 14, kBase + 6},
               {kRight + 6, kBase - 2},
               {kLeft - 6, kBase - 2}},
              kFloor + 1);
  // The face: one vertical line per column, lit from the torches on either side.
  for (int x = kLeft; x <= kRight; ++x) {
    const double across = (x - kCentre) / kRadius;
    const double top = kShoulder - std::sqrt(std::max(0.0, 1.0 - across * across)) * kRadius;
    const double level = 0.35 + 0.45 * across * across + 0.1 * noise(x, 0, 5);
    drawLine(screen, static_cast<float>(x), static_cast<float>(std::ceil(top)),
             static_cast<float>(x), static_cast<float>(kBase), rampIndex(kTomb, kTombCount, level));
  }
  // Weathering: speckles and a crack.
  for (int i = 0; i < 160; ++i) {
    const int x = kLeft + 3 + static_cast<int>(noise(i, 1, 6) * (kRight - kLeft - 6));
    const int y = kShoulder - 20 + static_cast<int>(noise(i, 2, 6) * (kBase - kShoulder + 18));
    plotPoint(screen, static_cast<float>(x), static_cast<float>(y), kTomb + 2 + i % 3);
  }
  Turtle().colour(kTombOutline).jumpTo(178, 80).then("g2 d3 g1 f2 d4 g3 d2").run(screen);
  // Outline: the round top as an arc, the sides and the foot.
  drawCircle(screen, static_cast<float>(kCentre), static_cast<float>(kShoulder),
             static_cast<float>(kRadius), kTombOutline, ArcAngles{0.0F, 3.1416F});
  drawLine(screen, kLeft, kShoulder, kLeft, kBase, kTombOutline);
  drawLine(screen, kRight, kShoulder, kRight, kBase, kTombOutline);
  // Plinth.
  fillPolygon(
      screen,
      {{kLeft - 8, kBase}, {kRight + 8, kBase}, {kRight + 8, kBase + 8}, {kLeft - 8, kBase + 8}},
      kTomb + 4);
  drawLine(screen, kLeft - 8, kBase, kRight + 8, kBase, kTomb + 9);
  drawLine(screen, kLeft - 8, kBase + 8, kRight + 8, kBase + 8, kTombOutline);
  engrave(screen, static_cast<int>(kCentre) - 13, 140);
  // Moss creeping up from the foot.
  for (int i = 0; i < 140; ++i) {
    const int x = kLeft - 6 + static_cast<int>(noise(i, 3, 7) * (kRight - kLeft + 12));
    const int y = kBase + 7 - static_cast<int>(std::pow(noise(i, 4, 7), 2.0) * 30);
    plotPoint(screen, static_cast<float>(x), static_cast<float>(y), kMoss + i % 4);
  }
}

void drawBone(ScreenState& screen, Point from, Point to) {
  for (int offset = -1; offset <= 1; ++offset) {
    drawLine(screen, static_cast<float>(from.x), static_cast<float>(from.y + offset),
             static_cast<float>(to.x), static_cast<float>(to.y + offset), kBone + 5 + offset);
  }
  for (const Point& end : {from, to}) {
    fillDisc(screen, {end.x - 2, end.y - 1}, 2, kBone + 6);
    fillDisc(screen, {end.x + 1, end.y + 2}, 2, kBone + 5);
  }
}

void drawSkull(ScreenState& screen) {
  const Point centre{160, 174};
  drawBone(screen, {134, 194}, {186, 176});
  drawBone(screen, {134, 176}, {186, 194});
  // Jaw, then the cranium as a shaded ball lit from above left.
  fillPolygon(screen, {{150, 178}, {170, 178}, {168, 191}, {152, 191}}, kBone + 4);
  shadedDisc(screen, {centre.x + 2, centre.y + 2}, 14, kBone + 1, kBone + 3);
  shadedDisc(screen, {centre.x - 1, centre.y - 1}, 12, kBone + 3, kBone + 7);
  // Eye sockets and nose.
  fillDisc(screen, {centre.x - 5, centre.y + 1}, 3, kSocket);
  fillDisc(screen, {centre.x + 5, centre.y + 1}, 3, kSocket);
  Turtle()
      .colour(kSocket)
      .jumpTo(160, 180)
      .then("g2 r4 h2")
      .jumpTo(160, 181)
      .fill(kSocket)
      .run(screen);
  // Teeth.
  drawLine(screen, 152, 187, 168, 187, kBoneOutline);
  for (int x = 153; x <= 167; x += 3) {
    drawLine(screen, static_cast<float>(x), 185, static_cast<float>(x), 190, kBoneOutline);
  }
}

}  // namespace

void drawLostScene(Services& services) {
  setScreenMode(services, ScreenMode::Mode320x200x256);
  ScreenState& screen = services.screen;
  setPalette(screen);
  drawWall(screen);
  drawFloor(screen);
  drawChain(screen, 232, 52);
  drawChain(screen, 104, 40);
  drawCobweb(screen);
  for (const Point& torch : kTorches) {
    drawTorch(screen, torch);
  }
  drawTombstone(screen);
  drawSkull(screen);
}

}  // namespace duomaze::pictures
