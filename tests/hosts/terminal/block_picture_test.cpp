#include <gtest/gtest.h>

#include <array>

#include "host/IndexedFrame.h"
#include "hosts/terminal/BlockPicture.h"
#include "screen/DefaultPalettes.h"

namespace duomaze {
namespace {

IndexedFrame frameOf(int width, int height, std::uint8_t colour) {
  IndexedFrame frame;
  frame.width = width;
  frame.height = height;
  frame.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
  // Blocks go by colours, not indexes: the entries in play must differ.
  frame.palette = defaultVgaPalette256();
  return frame;
}

void fill(IndexedFrame& frame, int left, int top, int width, int height, std::uint8_t colour) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      frame.at(x, y) = colour;
    }
  }
}

std::uint8_t blockAt(const std::vector<std::uint8_t>& colours, const BlockGrid& grid, int column,
                     int row) {
  return colours[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns()) +
                 static_cast<std::size_t>(column)];
}

struct GridCase {
  int width;
  int height;
  LayoutSize size;
  int columns;
  int rows;
  // The first and last edges across and down.
  std::array<int, 4> bounds;
  bool figuresFirst;
};

TEST(BlockPicture, GridsOfThePlayingScreenAndTheClosingPicture) {
  const GridCase cases[] = {
      {640, 480, LayoutSize::Full, 91, 68, {3, 640, 3, 479}, true},
      {640, 480, LayoutSize::Compact, 60, 44, {10, 640, 10, 472}, true},
      {320, 200, LayoutSize::Full, 80, 50, {0, 320, 0, 200}, false},
      {320, 200, LayoutSize::Compact, 80, 48, {0, 320, 0, 200}, false},
  };
  for (const GridCase& c : cases) {
    const BlockGrid grid = blockGridFor(c.width, c.height, c.size);
    SCOPED_TRACE(testing::Message()
                 << c.width << "x" << c.height << " compact " << (c.size == LayoutSize::Compact));
    EXPECT_EQ(grid.columns(), c.columns);
    EXPECT_EQ(grid.rows(), c.rows);
    EXPECT_EQ((std::array<int, 4>{grid.columnEdges.front(), grid.columnEdges.back(),
                                  grid.rowEdges.front(), grid.rowEdges.back()}),
              c.bounds);
    EXPECT_EQ(grid.figuresFirst, c.figuresFirst);
  }
  // The compact picture's rows are 4 or 5 pixels.
  const BlockGrid compact = blockGridFor(320, 200, LayoutSize::Compact);
  for (std::size_t row = 0; row + 1 < compact.rowEdges.size(); ++row) {
    const int height = compact.rowEdges[row + 1] - compact.rowEdges[row];
    EXPECT_TRUE(height == 4 || height == 5) << row;
  }
}

// A maze cell is the 21-pixel box from 21n + 10: exactly the blocks 3n + 1 to 3n + 3, in both
// directions, for the first, a middle and the last cell.
TEST(BlockPicture, EachMazeCellIsThreeByThreeBlocks) {
  const BlockGrid grid = blockGridFor(640, 480);
  for (const int cell : {0, 11, 21}) {
    IndexedFrame frame = frameOf(640, 480, kFloorColour);
    fill(frame, 21 * cell + 10, 21 * cell + 10, 21, 21, kWallColour);
    const std::vector<std::uint8_t> colours = blockColours(frame, grid);
    for (int row = 0; row < grid.rows(); ++row) {
      for (int column = 0; column < grid.columns(); ++column) {
        const bool inCell = column >= 3 * cell + 1 && column <= 3 * cell + 3 &&
                            row >= 3 * cell + 1 && row <= 3 * cell + 3;
        ASSERT_EQ(blockAt(colours, grid, column, row), inCell ? kWallColour : kFloorColour)
            << "cell " << cell << ", block " << column << "," << row;
      }
    }
  }
}

// Compact, a maze cell is exactly the blocks 2n and 2n + 1.
TEST(BlockPicture, CompactEachMazeCellIsTwoByTwoBlocks) {
  const BlockGrid grid = blockGridFor(640, 480, LayoutSize::Compact);
  for (const int cell : {0, 11, 21}) {
    IndexedFrame frame = frameOf(640, 480, kFloorColour);
    fill(frame, 21 * cell + 10, 21 * cell + 10, 21, 21, kWallColour);
    const std::vector<std::uint8_t> colours = blockColours(frame, grid);
    for (int row = 0; row < grid.rows(); ++row) {
      for (int column = 0; column < grid.columns(); ++column) {
        const bool inCell = column / 2 == cell && row / 2 == cell;
        ASSERT_EQ(blockAt(colours, grid, column, row), inCell ? kWallColour : kFloorColour)
            << "cell " << cell << ", block " << column << "," << row;
      }
    }
  }
}

struct PriorityCase {
  const char* name;
  // Pixels of the 7x7 block at (3, 3), in the order painted over floor: colour and count.
  std::vector<std::pair<std::uint8_t, int>> paint;
  std::uint8_t shown;
};

class BlockPriority : public testing::TestWithParam<PriorityCase> {};

TEST_P(BlockPriority, TheFigureWinsOverFloorAndWall) {
  IndexedFrame frame = frameOf(640, 480, kFloorColour);
  int at = 0;
  for (const auto& [colour, count] : GetParam().paint) {
    for (int k = 0; k < count; ++k, ++at) {
      frame.at(3 + at % 7, 3 + at / 7) = colour;
    }
  }
  const BlockGrid grid = blockGridFor(640, 480);
  EXPECT_EQ(blockAt(blockColours(frame, grid), grid, 0, 0), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, BlockPriority,
    testing::Values(PriorityCase{"floor_alone", {}, kFloorColour},
                    PriorityCase{"one_pixel_of_wall", {{kWallColour, 1}}, kWallColour},
                    PriorityCase{"one_pixel_of_outline_over_wall", {{kWallColour, 40}, {0, 1}}, 0},
                    PriorityCase{"player_two_over_floor", {{6, 2}}, 6},
                    PriorityCase{"more_pixels_of_two_figures", {{4, 3}, {6, 5}}, 6},
                    PriorityCase{"tie_of_figures_first_met", {{12, 4}, {5, 4}}, 12},
                    PriorityCase{"tie_of_figures_first_met_again", {{5, 4}, {12, 4}}, 5}),
    [](const testing::TestParamInfo<PriorityCase>& param) {
      return std::string(param.param.name);
    });

// Two entries of one colour are one colour: together they have the most pixels.
TEST(BlockPicture, EntriesOfOneColourCountTogether) {
  IndexedFrame frame = frameOf(320, 200, 2);
  frame.palette[200] = frame.palette[1];
  fill(frame, 0, 0, 4, 1, 1);
  fill(frame, 0, 1, 4, 1, 200);
  fill(frame, 0, 2, 3, 1, 5);
  const BlockGrid grid = blockGridFor(320, 200);
  EXPECT_EQ(blockAt(blockColours(frame, grid), grid, 0, 0), 1);
}

// A picture has no floor or wall: the colour with the most pixels shows.
TEST(BlockPicture, PicturesShowTheMostPixels) {
  IndexedFrame frame = frameOf(320, 200, kFloorColour);
  fill(frame, 0, 0, 4, 1, 0);  // a quarter of the first block
  fill(frame, 4, 0, 4, 3, 0);  // three quarters of the second
  const BlockGrid grid = blockGridFor(320, 200);
  const std::vector<std::uint8_t> colours = blockColours(frame, grid);
  EXPECT_EQ(blockAt(colours, grid, 0, 0), kFloorColour);
  EXPECT_EQ(blockAt(colours, grid, 1, 0), 0);
}

}  // namespace
}  // namespace duomaze
