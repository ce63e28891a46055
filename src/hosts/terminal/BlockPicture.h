#pragma once

#include <cstdint>
#include <vector>

#include "host/IndexedFrame.h"

namespace duomaze {

// How a frame is cut into blocks, each shown as one half of a character cell: where each
// column of blocks begins, and after the last where the last one ends, in pixels; the same for
// the rows (two to a character row).
struct BlockGrid {
  std::vector<int> columnEdges;
  std::vector<int> rowEdges;
  // The colours of figures and exits win over floor and wall (the playing screen).
  bool figuresFirst = false;

  [[nodiscard]] int columns() const { return static_cast<int>(columnEdges.size()) - 1; }
  [[nodiscard]] int rows() const { return static_cast<int>(rowEdges.size()) - 1; }
};

// The two sizes a terminal shows the game at: 91 x 36 characters, or 80 x 24.
enum class LayoutSize { Full, Compact };

// The playing screen, 640x480. Full: 7-pixel blocks from (3, 3), so that each 21-pixel maze
// cell, which begins at 21n + 10, is exactly 3x3 blocks: 91 x 68 blocks, 91 x 34 characters;
// the three pixels left and above and the last row hold no maze. Compact: each maze cell 2x2
// blocks (11 pixels and then 10, across and down), the 30 x 22 whole cells from (10, 10): 60 x
// 22 characters. The closing picture, 320x200: 4-pixel blocks, 80 x 50 (80 x 25 characters);
// compact, rows of 4 or 5 pixels, 80 x 48. Any other size: 8-pixel blocks from (0, 0).
[[nodiscard]] BlockGrid blockGridFor(int width, int height, LayoutSize size = LayoutSize::Full);

// The floor and wall colours of the playing screen: they show in a block only when nothing
// else is in it.
inline constexpr std::uint8_t kFloorColour = 7;
inline constexpr std::uint8_t kWallColour = 8;

// The palette index each block shows, row by row: the colour of highest rank in the block
// (figures, exits, text and anything else above the wall, the wall above the floor, when
// `figuresFirst`; all alike otherwise), of those the one with the most pixels, of those the
// one met first, row by row; palette entries of one colour count as one. A rule of the pixels'
// colours alone, so that a picture read back
// from a PNG file gives the same blocks. So a figure's one-pixel outline or an exit's arch
// stays visible.
[[nodiscard]] std::vector<std::uint8_t> blockColours(const IndexedFrame& frame,
                                                     const BlockGrid& grid);

}  // namespace duomaze
