/*
 * Turns a frame of palette indices into the character grid a terminal shows, and a line of text
 * into a grid of its own. A 640 x 480 frame is the playing screen: its top text lines are read
 * back cell by cell as characters, its picture goes below them in half blocks centred across, and
 * lower lines that hold a word are laid over the picture as text. Any other frame is centred both
 * ways in half blocks.
 */
#include "hosts/terminal/TerminalLayout.h"

#include <algorithm>
#include <vector>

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
                 const BlockGrid& blocks, CellGrid& grid, int left, int top) {
  const std::vector<std::uint8_t> colours = blockColours(frame, blocks);
  const auto colourAt = [&](int column, int row) {
    return rgb[colours[static_cast<std::size_t>(row) * static_cast<std::size_t>(blocks.columns()) +
                       static_cast<std::size_t>(column)]];
  };
  // Two block rows make one character row, so block rows 4 and 5 land on character row 2 + top;
  // the loop stops at the grid's bottom and right edges, cutting a larger picture.
  for (int row = 0; row < blocks.rows() && row / 2 + top < grid.rows; row += 2) {
    for (int column = 0; column < blocks.columns() && column + left < grid.columns; ++column) {
      const std::uint32_t upper = colourAt(column, row);
      // With an odd number of block rows, the last character row's lower half is black (0).
      const std::uint32_t lower = row + 1 < blocks.rows() ? colourAt(column, row + 1) : 0;
      grid.at(column + left, row / 2 + top) = halfBlockCell(upper, lower);
    }
  }
}

// One text line of the playing screen read back as characters in their colours.
std::vector<TerminalCell> textLine(const IndexedFrame& frame,
                                   const std::array<std::uint32_t, 256>& rgb, int line) {
  std::vector<TerminalCell> cells;
  for (int column = 0; column < kTextColumns; ++column) {
    TerminalCell cell = readTextCell(frame, column * kTextCellWidth, line * kTextCellHeight);
    cell.ink = rgb[cell.ink];
    cell.paper = rgb[cell.paper];
    // A glyph in its own paper colour cannot be seen, so it becomes a blank, and word finding and
    // cell comparison ignore it.
    if (cell.ink == cell.paper) {
      cell.glyph = U' ';
    }
    cells.push_back(cell);
  }
  return cells;
}

bool isWordCharacter(char32_t glyph) {
  return (glyph >= U'0' && glyph <= U'9') || (glyph >= U'A' && glyph <= U'Z') ||
         (glyph >= U'a' && glyph <= U'z');
}

// How many letters or digits in a row make a line of text rather than a chance likeness of a
// piece of maze to a glyph.
constexpr int kWordLength = 3;

// Text the game printed over the picture below the health lines (a run-time error's message)
// goes over the half blocks as text, from its first character to its last, on the character
// row that shows the middle of its line.
void placeTextOverPicture(const IndexedFrame& frame, const std::array<std::uint32_t, 256>& rgb,
                          const BlockGrid& blocks, CellGrid& grid) {
  for (int line = kTextLines; line < kPlayingHeight / kTextCellHeight; ++line) {
    const std::vector<TerminalCell> text = textLine(frame, rgb, line);
    int run = 0;
    bool words = false;
    int first = -1;
    int last = -1;
    for (int column = 0; column < kTextColumns; ++column) {
      const char32_t glyph = text[static_cast<std::size_t>(column)].glyph;
      // Any glyph other than a letter or digit restarts the count, so "a-b" never makes a word but
      // "Err" does.
      run = isWordCharacter(glyph) ? run + 1 : 0;
      words = words || run >= kWordLength;
      if (glyph != U' ') {
        // The span covers every non-blank glyph, punctuation included, so the whole message is
        // copied and not only its words.
        first = first < 0 ? column : first;
        last = column;
      }
    }
    const int middle = line * kTextCellHeight + kTextCellHeight / 2;
    const auto edge = std::upper_bound(blocks.rowEdges.begin(), blocks.rowEdges.end(), middle);
    // begin() means no block-row edge lies at or before that pixel row, so no row holds it.
    if (!words || edge == blocks.rowEdges.begin()) {
      continue;
    }
    // The edge before upper_bound's is the last one not past the middle, and two block rows go to
    // each character row: an edge index of 7 gives 2 + 7 / 2 = row 5.
    const int row = kTextLines + static_cast<int>(edge - blocks.rowEdges.begin() - 1) / 2;
    if (row >= grid.rows) {
      continue;
    }
    for (int column = first; column <= last && column < grid.columns; ++column) {
      grid.at(column, row) = text[static_cast<std::size_t>(column)];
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

// Full is tried first: 100 x 40 gives Full, 80 x 24 gives Compact, and 79 x 30 gives nullopt.
std::optional<LayoutSize> layoutSizeFor(int columns, int rows) {
  if (columns >= kLayoutColumns && rows >= kLayoutRows) {
    return LayoutSize::Full;
  }
  if (columns >= kCompactColumns && rows >= kCompactRows) {
    return LayoutSize::Compact;
  }
  return std::nullopt;
}

CellGrid layoutFrame(const IndexedFrame& frame, LayoutSize size) {
  const bool compact = size == LayoutSize::Compact;
  CellGrid grid(compact ? kCompactColumns : kLayoutColumns, compact ? kCompactRows : kLayoutRows);
  const BlockGrid blocks = blockGridFor(frame.width, frame.height, size);
  const std::array<std::uint32_t, 256> rgb = paletteToRgb(frame.palette);
  // Only a frame of exactly the playing screen's size has text read back; any other size is drawn
  // as a bare picture.
  if (frame.width == kPlayingWidth && frame.height == kPlayingHeight) {
    for (int line = 0; line < kTextLines; ++line) {
      const std::vector<TerminalCell> text = textLine(frame, rgb, line);
      for (int column = 0; column < static_cast<int>(text.size()); ++column) {
        grid.at(column, line) = text[static_cast<std::size_t>(column)];
      }
    }
    placeBlocks(frame, rgb, blocks, grid, std::max(0, (grid.columns - blocks.columns()) / 2),
                kTextLines);
    placeTextOverPicture(frame, rgb, blocks, grid);
    return grid;
  }
  const int left = std::max(0, (grid.columns - blocks.columns()) / 2);
  // Each character row takes two block rows, so an odd count rounds up: 41 block rows take 21
  // rows, and in 24 rows top is (24 - 21) / 2 = 1.
  const int top = std::max(0, (grid.rows - (blocks.rows() + 1) / 2) / 2);
  placeBlocks(frame, rgb, blocks, grid, left, top);
  return grid;
}

CellGrid layoutMessage(int columns, int rows, std::string_view utf8) {
  CellGrid grid(std::max(columns, 1), std::max(rows, 1));
  std::u32string text;
  for (std::size_t at = 0; at < utf8.size();) {
    // decodeUtf8 moves at past what it read; a sequence it cannot read shows as '?'.
    text.push_back(decodeUtf8(utf8, at).value_or(U'?'));
  }
  const int row = grid.rows / 2;
  // Text longer than the grid starts at column 0 and is cut at the right edge.
  const int start = std::max(0, (grid.columns - static_cast<int>(text.size())) / 2);
  for (int column = start, k = 0; column < grid.columns && k < static_cast<int>(text.size());
       ++column, ++k) {
    grid.at(column, row) = {text[static_cast<std::size_t>(k)], kMessageInk, 0};
  }
  return grid;
}

}  // namespace duomaze
