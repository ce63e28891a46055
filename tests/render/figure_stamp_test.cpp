// The recorded player and monster figures against the same figures drawn primitive by
// primitive, over many boxes, colours, backgrounds and screen states: wherever a recorded
// figure is used, the screen afterwards is the same to the pixel and to the pen.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "render/FigureStamps.h"
#include "render/Figures.h"
#include "render/Tiles.h"
#include "screen/Graphics.h"
#include "support/ScreenCompare.h"

namespace duomaze {
namespace {

struct Background {
  const char* name;
  std::function<void(ScreenState&, std::mt19937&)> paint;
};

void fillNoise(ScreenState& screen, std::mt19937& random, std::vector<int> colours) {
  std::uniform_int_distribution<std::size_t> pick(0, colours.size() - 1);
  for (std::uint8_t& pixel : screen.frame.pixels) {
    pixel = static_cast<std::uint8_t>(colours[pick(random)]);
  }
}

const std::vector<Background>& backgrounds() {
  static const std::vector<Background> all = {
      {"floor", [](ScreenState& s, std::mt19937&) { std::ranges::fill(s.frame.pixels, 7); }},
      {"exit tiles",
       [](ScreenState& s, std::mt19937&) {
         std::ranges::fill(s.frame.pixels, 7);
         for (int column = 0; column <= 30; ++column) {
           for (int row = 0; row <= 22; ++row) {
             drawExitTile(s, static_cast<float>(column), static_cast<float>(row));
           }
         }
       }},
      {"all sixteen colours",
       [](ScreenState& s, std::mt19937& r) {
         fillNoise(s, r, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
       }},
      {"without brown and black",
       [](ScreenState& s, std::mt19937& r) {
         fillNoise(s, r, {7, 8, 10, 12, 14});
       }},
      {"sparse black",
       [](ScreenState& s, std::mt19937& r) {
         fillNoise(s, r, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 0});
       }},
  };
  return all;
}

struct StateChange {
  const char* name;
  std::function<void(ScreenState&)> apply;
};

const std::vector<StateChange>& stateChanges() {
  static const std::vector<StateChange> all = {
      {"as erased", [](ScreenState& s) { s.currentColour = 7; }},
      {"current colour 0", [](ScreenState& s) { s.currentColour = 0; }},
      {"current colour 6", [](ScreenState& s) { s.currentColour = 6; }},
      {"scaled", [](ScreenState& s) { s.drawString.scale = 8; }},
      {"rotated", [](ScreenState& s) { s.drawString.rotationDegrees = 90.0F; }},
      {"no-draw prefix pending", [](ScreenState& s) { s.drawString.noDrawPending = true; }},
      {"pen-keeping prefix pending", [](ScreenState& s) { s.drawString.keepPenPending = true; }},
  };
  return all;
}

struct Cell {
  float column;
  float row;
};

// On the field, at its corners, in the margin, partly and wholly off the screen, between cells.
constexpr Cell kCells[] = {{1, 1},  {29, 21}, {5, 7},    {0, 0},    {-1, 3},
                           {30, 5}, {4, 22},  {3.5F, 2}, {2, 1e9F}, {29, 0}};

class FigureStampTest : public testing::Test {
 protected:
  FigureStampTest() { setScreenMode(services, ScreenMode::Mode640x480x16); }

  // Runs the recorded figure and the plain one from the same screen. Returns whether the
  // recorded one was used; when it was not, it must not have changed anything.
  bool compare(const std::function<bool(ScreenState&)>& stamped,
               const std::function<void(ScreenState&)>& plain, const std::string& where) {
    ScreenState fast = services.screen;
    ScreenState slow = services.screen;
    const bool used = stamped(fast);
    if (used) {
      plain(slow);
    }
    testing_support::expectSameScreen(fast, slow, where);
    return used;
  }

  // Every cell over every background in every screen state; the screen is restored after each
  // state.
  void forEachCase(const std::function<void(const Cell&, const std::string&)>& body) {
    for (const Background& background : backgrounds()) {
      background.paint(services.screen, random);
      for (const StateChange& change : stateChanges()) {
        const ScreenState before = services.screen;
        change.apply(services.screen);
        for (const Cell& cell : kCells) {
          body(cell, std::string(background.name) + ", " + change.name + ", cell " +
                         std::to_string(cell.column) + "," + std::to_string(cell.row));
        }
        services.screen = before;
      }
    }
  }

  HeadlessHost host;
  Services services{host};
  std::mt19937 random{20261212};
};

TEST_F(FigureStampTest, PlayerIsThePlainFigureWhereverItIsUsed) {
  int used = 0;
  forEachCase([&](const Cell& cell, const std::string& where) {
    for (const float colour : {0.0F, 6.0F, 7.0F, 15.0F, 6.5F, 16.0F}) {
      used += compare([&](ScreenState& s) { return stampPlayer(s, colour, cell.column, cell.row); },
                      [&](ScreenState& s) { drawPlayerPlain(s, colour, cell.column, cell.row); },
                      where + ", colour " + std::to_string(colour));
    }
  });
  EXPECT_GT(used, 0);
}

TEST_F(FigureStampTest, PlayerOnAnErasedBoxIsRecordedInBothColours) {
  std::ranges::fill(services.screen.frame.pixels, 3);
  for (const float colour : {kPlayer1Colour, kPlayer2Colour}) {
    eraseCell(services.screen, 12, 9);
    EXPECT_TRUE(compare([&](ScreenState& s) { return stampPlayer(s, colour, 12, 9); },
                        [&](ScreenState& s) { drawPlayerPlain(s, colour, 12, 9); }, "erased"));
  }
}

TEST_F(FigureStampTest, MonsterIsThePlainFigureWhereverItIsUsed) {
  int used = 0;
  forEachCase([&](const Cell& cell, const std::string& where) {
    used += compare([&](ScreenState& s) { return stampMonster(s, cell.column, cell.row); },
                    [&](ScreenState& s) { drawMonsterPlain(s, cell.column, cell.row); }, where);
  });
  // Five of the ten cells lie wholly on the screen at whole positions.
  EXPECT_EQ(used, 5 * static_cast<int>(backgrounds().size() * stateChanges().size()));
}

TEST_F(FigureStampTest, FiguresOnTheSmallScreenAreDrawnThePlainWay) {
  setScreenMode(services, ScreenMode::Mode320x200x256);
  EXPECT_FALSE(compare([](ScreenState& s) { return stampMonster(s, 3, 3); },
                       [](ScreenState& s) { drawMonsterPlain(s, 3, 3); }, "monster 320x200"));
  EXPECT_FALSE(compare([](ScreenState& s) { return stampPlayer(s, 6, 3, 3); },
                       [](ScreenState& s) { drawPlayerPlain(s, 6, 3, 3); }, "player 320x200"));
}

}  // namespace
}  // namespace duomaze
