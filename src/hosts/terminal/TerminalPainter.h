#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "hosts/terminal/CellGrid.h"

namespace duomaze {

// How a terminal takes colours: any 24-bit colour, or only the 16 of the classic palette.
enum class ColourDepth { TrueColour, Sixteen };

// The depth the terminal says it has: 24-bit when COLORTERM is truecolor or 24bit.
[[nodiscard]] ColourDepth colourDepthFor(const char* colorterm);

// The index (0 to 15, in the terminals' order: black, red, green, yellow, blue, magenta, cyan,
// white, then the bright ones) of the classic colour nearest to 0x00RRGGBB.
[[nodiscard]] int nearestClassicColour(std::uint32_t rgb);

// Writes what a terminal must receive to go from what it shows to a new grid: only the cells
// that changed, with a cursor move only where the next changed cell is not where the cursor
// stands (forward on the row when that is shorter, or over unchanged cells in the colours in
// force by writing them again when that is shorter still), a colour only where it differs from the
// one in force, and a half block as the other half in swapped colours when that saves a colour. It
// remembers what it wrote, so the bytes it gives must all reach the terminal, in order.
class TerminalPainter {
 public:
  explicit TerminalPainter(ColourDepth depth) : depth_(depth) {}

  // The terminal's picture is unknown (a resize, a message over it): the next paint clears the
  // screen and writes every cell.
  void forget() { known_ = false; }

  // Appends the bytes that show `next` to `out`.
  void paint(const CellGrid& next, std::string& out);

 private:
  // The cell as written: a half block may be written as the other half in swapped colours.
  [[nodiscard]] TerminalCell cheaperForm(const TerminalCell& cell) const;
  // Moves the cursor from where it stands (a column of -1: not known) by the shorter sequence.
  static void moveCursor(int fromColumn, int fromRow, int column, int row, std::string& out);
  // Writes the unchanged cells between the cursor and the column on its row again, when they
  // need no colour change and cost fewer bytes than moving over them; false when not.
  bool rewriteGap(const CellGrid& next, int row, int column, std::string& out) const;
  void setColours(const TerminalCell& cell, std::string& out);
  void appendColour(bool ink, std::uint32_t rgb, std::string& out) const;

  ColourDepth depth_;
  bool known_ = false;
  CellGrid shown_;
  std::optional<std::uint32_t> ink_;
  std::optional<std::uint32_t> paper_;
  // Where the cursor stands; a column of -1 when not known.
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
};

}  // namespace duomaze
