#include "hosts/terminal/BlockPicture.h"

#include <array>

namespace duomaze {
namespace {

constexpr int kPlayingWidth = 640;
constexpr int kPlayingHeight = 480;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;

int rankOf(std::uint8_t colour, bool figuresFirst) {
  if (!figuresFirst) {
    return 0;
  }
  if (colour == kFloorColour) {
    return 0;
  }
  return colour == kWallColour ? 1 : 2;
}

}  // namespace

BlockGrid blockGridFor(int width, int height) {
  if (width == kPlayingWidth && height == kPlayingHeight) {
    constexpr int kBlock = 7;
    constexpr int kOrigin = 3;
    return {kOrigin, kOrigin, kBlock, (width - kOrigin) / kBlock, (height - kOrigin) / kBlock,
            true};
  }
  if (width == kPictureWidth && height == kPictureHeight) {
    constexpr int kBlock = 4;
    return {0, 0, kBlock, width / kBlock, height / kBlock, false};
  }
  constexpr int kBlock = 8;
  return {0, 0, kBlock, width / kBlock, height / kBlock, false};
}

std::vector<std::uint8_t> blockColours(const IndexedFrame& frame, const BlockGrid& grid) {
  std::vector<std::uint8_t> colours(static_cast<std::size_t>(grid.columns) *
                                    static_cast<std::size_t>(grid.rows));
  // The counts of the colours one block holds, and which colours those are: a block holds few.
  std::array<int, 256> counts{};
  std::vector<std::uint8_t> seen;
  // Entries of one colour count as one: the first of them stands for all.
  std::array<std::uint8_t, 256> same{};
  for (std::size_t entry = 0; entry < same.size(); ++entry) {
    same[entry] = static_cast<std::uint8_t>(entry);
    for (std::size_t earlier = 0; earlier < entry; ++earlier) {
      if (frame.palette[earlier] == frame.palette[entry]) {
        same[entry] = static_cast<std::uint8_t>(earlier);
        break;
      }
    }
  }
  for (int row = 0; row < grid.rows; ++row) {
    for (int column = 0; column < grid.columns; ++column) {
      const int left = grid.originX + column * grid.blockSize;
      const int top = grid.originY + row * grid.blockSize;
      for (int y = top; y < top + grid.blockSize; ++y) {
        for (int x = left; x < left + grid.blockSize; ++x) {
          if (frame.contains(x, y)) {
            const std::uint8_t colour = same[frame.at(x, y)];
            if (counts[colour]++ == 0) {
              seen.push_back(colour);
            }
          }
        }
      }
      std::uint8_t best = 0;
      int bestRank = -1;
      int bestCount = 0;
      for (const std::uint8_t colour : seen) {
        const int rank = rankOf(colour, grid.figuresFirst);
        const int count = counts[colour];
        if (rank > bestRank || (rank == bestRank && count > bestCount)) {
          best = colour;
          bestRank = rank;
          bestCount = count;
        }
        counts[colour] = 0;
      }
      seen.clear();
      colours[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns) +
              static_cast<std::size_t>(column)] = best;
    }
  }
  return colours;
}

}  // namespace duomaze
