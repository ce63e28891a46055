/*
 * Reduces an indexed frame to one palette colour per block, for a picture made of terminal blocks.
 * blockGridFor chooses the block edges by frame size and layout. 640x480 frames use the maze cell
 * halves or 7-pixel blocks, 320x200 frames use 4-pixel columns over either 4-pixel rows or 48
 * rows, and any other size uses 8-pixel blocks. blockColours then gives each block one colour: the
 * most frequent, or with figuresFirst, a rank decides before any count.
 */
#include "hosts/terminal/BlockPicture.h"

#include <array>

namespace duomaze {
namespace {

constexpr int kPlayingWidth = 640;
constexpr int kPlayingHeight = 480;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;

// Floor ranks 0, wall 1 and any other colour 2, so a single figure pixel beats a block full of
// wall. Without figuresFirst all rank 0 and the count alone decides.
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

namespace {

// Edges every `size` pixels from `origin`, as many blocks as fit in `extent`.
std::vector<int> evenEdges(int origin, int size, int extent) {
  std::vector<int> edges;
  // For origin 3, block 7 and width 640 the edges run 3, 10, ..., 640: 91 blocks, with pixels 0 to
  // 2 in none. With origin 0, block 4 and width 320 they give 80 blocks.
  for (int edge = origin; edge <= extent; edge += size) {
    edges.push_back(edge);
  }
  return edges;
}

// Each maze cell in two blocks: 11 pixels and 10.
std::vector<int> cellHalves(int cells) {
  constexpr int kOrigin = 10;
  constexpr int kPitch = 21;
  constexpr int kFirstHalf = 11;
  std::vector<int> edges;
  for (int cell = 0; cell < cells; ++cell) {
    // Cell c covers pixels 10 + 21c up to 31 + 21c, split 11 and 10. 30 cells end at 640, and 22
    // end at 472.
    edges.push_back(kOrigin + kPitch * cell);
    edges.push_back(kOrigin + kPitch * cell + kFirstHalf);
  }
  edges.push_back(kOrigin + kPitch * cells);
  return edges;
}

}  // namespace

BlockGrid blockGridFor(int width, int height, LayoutSize size) {
  const bool compact = size == LayoutSize::Compact;
  if (width == kPlayingWidth && height == kPlayingHeight) {
    if (compact) {
      constexpr int kCellsAcross = 30;
      constexpr int kCellsDown = 22;
      return {cellHalves(kCellsAcross), cellHalves(kCellsDown), true};
    }
    constexpr int kBlock = 7;
    constexpr int kOrigin = 3;
    return {evenEdges(kOrigin, kBlock, width), evenEdges(kOrigin, kBlock, height), true};
  }
  if (width == kPictureWidth && height == kPictureHeight) {
    constexpr int kBlock = 4;
    if (compact) {
      constexpr int kHalfRows = 48;
      std::vector<int> rows;
      for (int row = 0; row <= kHalfRows; ++row) {
        // Rounded edges: rows 1, 2 and 3 end at 4, 8 and 13, so the half rows are 4 or 5 pixels
        // tall and the 48 of them end exactly at 200.
        rows.push_back((row * height + kHalfRows / 2) / kHalfRows);
      }
      return {evenEdges(0, kBlock, width), rows, false};
    }
    return {evenEdges(0, kBlock, width), evenEdges(0, kBlock, height), false};
  }
  constexpr int kBlock = 8;
  return {evenEdges(0, kBlock, width), evenEdges(0, kBlock, height), false};
}

std::vector<std::uint8_t> blockColours(const IndexedFrame& frame, const BlockGrid& grid) {
  std::vector<std::uint8_t> colours(static_cast<std::size_t>(grid.columns()) *
                                    static_cast<std::size_t>(grid.rows()));
  // The counts of the colours one block holds, and which colours those are: a block holds few.
  std::array<int, 256> counts{};
  std::vector<std::uint8_t> seen;
  // Entries of one colour count as one: the first of them stands for all.
  std::array<std::uint8_t, 256> same{};
  // Each index maps to the lowest index with an equal palette entry, so two indices of one colour
  // are counted together.
  for (std::size_t entry = 0; entry < same.size(); ++entry) {
    same[entry] = static_cast<std::uint8_t>(entry);
    for (std::size_t earlier = 0; earlier < entry; ++earlier) {
      if (frame.palette[earlier] == frame.palette[entry]) {
        same[entry] = static_cast<std::uint8_t>(earlier);
        break;
      }
    }
  }
  for (int row = 0; row < grid.rows(); ++row) {
    const int top = grid.rowEdges[static_cast<std::size_t>(row)];
    const int bottom = grid.rowEdges[static_cast<std::size_t>(row) + 1];
    for (int column = 0; column < grid.columns(); ++column) {
      const int left = grid.columnEdges[static_cast<std::size_t>(column)];
      const int right = grid.columnEdges[static_cast<std::size_t>(column) + 1];
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          // Pixels outside the frame are skipped, so edges past its size are harmless.
          if (frame.contains(x, y)) {
            const std::uint8_t colour = same[frame.at(x, y)];
            // A colour joins seen at its first pixel, so only colours present in the block are
            // compared.
            if (counts[colour]++ == 0) {
              seen.push_back(colour);
            }
          }
        }
      }
      // A block with no pixels inside the frame gets colour 0.
      std::uint8_t best = 0;
      int bestRank = -1;
      int bestCount = 0;
      for (const std::uint8_t colour : seen) {
        const int rank = rankOf(colour, grid.figuresFirst);
        const int count = counts[colour];
        // On equal rank and count the colour met first in the block's row-by-row scan stays.
        if (rank > bestRank || (rank == bestRank && count > bestCount)) {
          best = colour;
          bestRank = rank;
          bestCount = count;
        }
        // Counts are reset while comparing, so the next block starts from zero without clearing
        // all 256.
        counts[colour] = 0;
      }
      seen.clear();
      // Colours are stored row by row, columns() to a row.
      colours[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns()) +
              static_cast<std::size_t>(column)] = best;
    }
  }
  return colours;
}

}  // namespace duomaze
