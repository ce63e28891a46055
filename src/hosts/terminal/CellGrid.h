#pragma once

#include <cstdint>
#include <vector>

namespace duomaze {

// One character cell of a terminal: the character and its two colours, each 0x00RRGGBB.
struct TerminalCell {
  char32_t glyph = U' ';
  std::uint32_t ink = 0;
  std::uint32_t paper = 0;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// The upper half block: its ink is the upper block's colour, its paper the lower one's.
inline constexpr char32_t kUpperHalfBlock = U'\u2580';
// The lower half block, which the painter may write instead in swapped colours.
inline constexpr char32_t kLowerHalfBlock = U'\u2584';

// What a terminal shows, row by row.
struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::vector<TerminalCell> cells;

  CellGrid() = default;
  CellGrid(int columnCount, int rowCount)
      : columns(columnCount),
        rows(rowCount),
        cells(static_cast<std::size_t>(columnCount) * static_cast<std::size_t>(rowCount)) {}

  [[nodiscard]] const TerminalCell& at(int column, int row) const {
    return cells[index(column, row)];
  }
  TerminalCell& at(int column, int row) { return cells[index(column, row)]; }

 private:
  [[nodiscard]] std::size_t index(int column, int row) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
  }
};

}  // namespace duomaze
