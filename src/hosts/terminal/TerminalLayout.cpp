#include "hosts/terminal/TerminalLayout.h"

#include <algorithm>

#include "hosts/shared/FramePresentation.h"
#include "hosts/terminal/BlockPicture.h"
#include "hosts/terminal/FrameText.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

constexpr int kPlayingWidth = 640;
constexpr int kPlayingHeight = 480;
constexpr int kTextCellWidth = 8;
constexpr int kTextCellHeight = 16;
constexpr int kTextColumns = kPlayingWidth / kTextCellWidth;
constexpr std::uint32_t kMessageInk = 0xAAAAAA;

// The half blocks of the picture into the grid, from the given cell on.
void placeBlocks(const IndexedFrame& frame, const std::array<std::uint32_t, 256>& rgb,
                 CellGrid& grid, int left, int top) {
  const BlockGrid blocks = blockGridFor(frame.width, frame.height);
  const std::vector<std::uint8_t> colours = blockColours(frame, blocks);
  const auto colourAt = [&](int column, int row) {
    return rgb[colours[static_cast<std::size_t>(row) * static_cast<std::size_t>(blocks.columns) +
                       static_cast<std::size_t>(column)]];
  };
  for (int row = 0; row < blocks.rows && row / 2 + top < grid.rows; row += 2) {
    for (int column = 0; column < blocks.columns && column + left < grid.columns; ++column) {
      const std::uint32_t upper = colourAt(column, row);
      const std::uint32_t lower = row + 1 < blocks.rows ? colourAt(column, row + 1) : 0;
      grid.at(column + left, row / 2 + top) = halfBlockCell(upper, lower);
    }
  }
}

}  // namespace

TerminalCell halfBlockCell(std::uint32_t upper, std::uint32_t lower) {
  if (upper == lower) {
    return {U' ', lower, lower};
  }
  return {kUpperHalfBlock, upper, lower};
}

CellGrid layoutFrame(const IndexedFrame& frame) {
  CellGrid grid(kLayoutColumns, kLayoutRows);
  const std::array<std::uint32_t, 256> rgb = paletteToRgb(frame.palette);
  if (frame.width == kPlayingWidth && frame.height == kPlayingHeight) {
    for (int line = 0; line < kTextLines; ++line) {
      for (int column = 0; column < kTextColumns; ++column) {
        TerminalCell cell = readTextCell(frame, column * kTextCellWidth, line * kTextCellHeight);
        cell.ink = rgb[cell.ink];
        cell.paper = rgb[cell.paper];
        if (cell.ink == cell.paper) {
          cell.glyph = U' ';
        }
        grid.at(column, line) = cell;
      }
    }
    placeBlocks(frame, rgb, grid, 0, kTextLines);
    return grid;
  }
  const BlockGrid blocks = blockGridFor(frame.width, frame.height);
  const int left = std::max(0, (kLayoutColumns - blocks.columns) / 2);
  const int top = std::max(0, (kLayoutRows - (blocks.rows + 1) / 2) / 2);
  placeBlocks(frame, rgb, grid, left, top);
  return grid;
}

CellGrid layoutMessage(int columns, int rows, std::string_view utf8) {
  CellGrid grid(std::max(columns, 1), std::max(rows, 1));
  std::u32string text;
  for (std::size_t at = 0; at < utf8.size();) {
    text.push_back(decodeUtf8(utf8, at).value_or(U'?'));
  }
  const int row = grid.rows / 2;
  const int start = std::max(0, (grid.columns - static_cast<int>(text.size())) / 2);
  for (int column = start, k = 0; column < grid.columns && k < static_cast<int>(text.size());
       ++column, ++k) {
    grid.at(column, row) = {text[static_cast<std::size_t>(k)], kMessageInk, 0};
  }
  return grid;
}

}  // namespace duomaze
