#pragma once

#include <array>
#include <string>
#include <string_view>

namespace duomaze {

// Cell kinds, compared as whole strings and case-sensitively: "F" is floor, not a wall.
namespace cell {
inline constexpr std::string_view kExit = "a";
inline constexpr std::string_view kWall = "f";
inline constexpr std::string_view kPlayer1 = "p";
inline constexpr std::string_view kPlayer2 = "q";
inline constexpr std::string_view kMonster1 = "1";
inline constexpr std::string_view kMonster2 = "2";
inline constexpr std::string_view kMonster3 = "3";
inline constexpr std::string_view kBonus = "s";
inline constexpr std::string_view kCollectedBonus = " ";
}  // namespace cell

// A cell position: whole numbers held as single-precision reals. A figure that no level has
// contained yet stands at (0, 0); a monster in column 0 is not in play.
struct CellPosition {
  float column = 0.0F;
  float row = 0.0F;
  friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

// The playing field's extent in cells.
inline constexpr int kFirstColumn = 1;
inline constexpr int kLastColumn = 29;
inline constexpr int kFirstRow = 1;
inline constexpr int kLastRow = 21;

// Brings a stepped position back onto the playing field, column first, then row.
inline void clampToField(CellPosition& position) {
  if (position.column < kFirstColumn) position.column = kFirstColumn;
  if (position.column > kLastColumn) position.column = kLastColumn;
  if (position.row < kFirstRow) position.row = kFirstRow;
  if (position.row > kLastRow) position.row = kLastRow;
}

// The only record of the current level: 31 x 31 short strings, (column, row) from 0 to 30.
// Only the playing field is ever written; every other cell stays empty for the whole run.
class MazeGrid {
 public:
  static constexpr int kSize = 31;

  // The cell at a position held as reals; each coordinate is rounded to the nearest
  // integer, a half to the even neighbour. Positions outside the grid read as empty.
  [[nodiscard]] const std::string& at(float column, float row) const;
  void set(float column, float row, std::string_view content);

  [[nodiscard]] const std::string& cellAt(int column, int row) const;
  void setCell(int column, int row, std::string_view content);

 private:
  std::array<std::array<std::string, kSize>, kSize> cells_;  // [column][row], all empty
  std::string outside_;
};

}  // namespace duomaze
