/*
 * Turns cell grids into terminal escape sequences, compared with shown_, the grid the terminal is
 * known to show. The painter keeps the ink and paper in force and the cursor position across
 * calls, and spends bytes only on changes. Colours go out as 24-bit SGR codes, or as the nearest
 * of the 16 classic ones.
 */
#include "hosts/terminal/TerminalPainter.h"

#include <array>
#include <string_view>

namespace duomaze {
namespace {

// The classic 16 colours as the PC showed them, in the terminals' order, so that the game's own
// 16 colours each find themselves.
constexpr std::array<std::uint32_t, 16> kClassic = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

// Picks one byte of 0x00RRGGBB: shift 16 gives red, 8 green, 0 blue.
int component(std::uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> static_cast<unsigned>(shift)) & 0xFFU);
}

// Standard UTF-8; for example, U+00E9 gives 0xC3 0xA9.
void appendUtf8(char32_t c, std::string& out) {
  const auto code = static_cast<std::uint32_t>(c);
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0U | (code >> 6U)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0U | (code >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (code >> 18U)));
    out.push_back(static_cast<char>(0x80U | ((code >> 12U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((code >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (code & 0x3FU)));
  }
}

// Whether two cells look alike: a blank shows no ink.
bool looksAlike(const TerminalCell& a, const TerminalCell& b) {
  // Blanks are compared by paper alone, so a blank whose unseen ink changed is not written again.
  return a.glyph == b.glyph && a.paper == b.paper && (a.glyph == U' ' || a.ink == b.ink);
}

}  // namespace

ColourDepth colourDepthFor(const char* colorterm) {
  // A missing COLORTERM counts as empty, which gives Sixteen.
  const std::string_view says = colorterm == nullptr ? "" : colorterm;
  return says == "truecolor" || says == "24bit" ? ColourDepth::TrueColour : ColourDepth::Sixteen;
}

// Uses squared RGB distance, and the strict < lets ties keep the lower index. For 0x808080, white
// (0xAAAAAA) is 3 * 42 * 42 = 5292 away and bright black (0x555555) is 3 * 43 * 43 = 5547, so the
// result is 7.
int nearestClassicColour(std::uint32_t rgb) {
  int best = 0;
  int bestDistance = 0;
  for (int index = 0; index < static_cast<int>(kClassic.size()); ++index) {
    const std::uint32_t classic = kClassic[static_cast<std::size_t>(index)];
    int distance = 0;
    for (const int shift : {16, 8, 0}) {
      const int d = component(rgb, shift) - component(classic, shift);
      distance += d * d;
    }
    if (index == 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

void TerminalPainter::appendColour(bool ink, std::uint32_t rgb, std::string& out) const {
  if (depth_ == ColourDepth::TrueColour) {
    out += ink ? "38;2;" : "48;2;";
    out += std::to_string(component(rgb, 16));
    out += ';';
    out += std::to_string(component(rgb, 8));
    out += ';';
    out += std::to_string(component(rgb, 0));
    return;
  }
  const int index = nearestClassicColour(rgb);
  constexpr int kBright = 8;
  // The first eight colours use 30–37 (ink) or 40–47 (paper), and the bright ones 90–97 or
  // 100–107: index 9 as ink gives 90 + 1 = 91.
  const int base = ink ? (index < kBright ? 30 : 90) : (index < kBright ? 40 : 100);
  out += std::to_string(base + index % kBright);
}

void TerminalPainter::setColours(const TerminalCell& cell, std::string& out) {
  // A blank shows no ink: the ink in force does for it.
  const bool inkMatters = cell.glyph != U' ';
  // A blank leaves ink_ as it was, since no ink was sent for it.
  const bool newInk = inkMatters && ink_ != cell.ink;
  const bool newPaper = paper_ != cell.paper;
  if (!newInk && !newPaper) {
    return;
  }
  // Ink and paper share one SGR sequence, joined by ';'.
  out += "\x1b[";
  if (newInk) {
    appendColour(true, cell.ink, out);
    ink_ = cell.ink;
  }
  if (newPaper) {
    if (newInk) {
      out += ';';
    }
    appendColour(false, cell.paper, out);
    paper_ = cell.paper;
  }
  out += 'm';
}

TerminalCell TerminalPainter::cheaperForm(const TerminalCell& cell) const {
  if (cell.glyph != kUpperHalfBlock) {
    return cell;
  }
  // The lower half block in swapped colours shows the same: taken when it needs fewer colour
  // changes, as a figure's colours over the floor repeat from cell to cell either way round.
  const int upperCost = (ink_ != cell.ink ? 1 : 0) + (paper_ != cell.paper ? 1 : 0);
  // Example: ink F and paper G in force, and a cell with upper G over lower F. The upper form
  // costs 2 changes and the lower form costs 0, so the cell goes out as the lower block with ink F
  // and paper G.
  const int lowerCost = (ink_ != cell.paper ? 1 : 0) + (paper_ != cell.ink ? 1 : 0);
  if (lowerCost < upperCost) {
    return {kLowerHalfBlock, cell.paper, cell.ink};
  }
  return cell;
}

void TerminalPainter::moveCursor(int fromColumn, int fromRow, int column, int row,
                                 std::string& out) {
  if (fromRow == row && fromColumn == column) {
    return;
  }
  // Terminal rows and columns count from 1.
  std::string absolute = "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
  // Moving from column 10 to 13 on row 5, "\x1b[3C" (4 bytes) beats "\x1b[6;14H" (8 bytes).
  if (fromRow == row && fromColumn >= 0 && fromColumn < column) {
    const int gap = column - fromColumn;
    std::string forward = gap == 1 ? "\x1b[C" : "\x1b[" + std::to_string(gap) + 'C';
    if (forward.size() < absolute.size()) {
      out += forward;
      return;
    }
  }
  out += absolute;
}

bool TerminalPainter::rewriteGap(const CellGrid& next, int row, int column,
                                 std::string& out) const {
  if (cursorRow_ != row || cursorColumn_ < 0 || cursorColumn_ >= column) {
    return false;
  }
  // Cells on show in the colours in force cost their character alone.
  std::string gap;
  // The cells in the gap are unchanged, so writing them again leaves the screen as it was and
  // moves the cursor on.
  for (int between = cursorColumn_; between < column; ++between) {
    const TerminalCell written = cheaperForm(next.at(between, row));
    if (paper_ != written.paper || (written.glyph != U' ' && ink_ != written.ink)) {
      return false;
    }
    appendUtf8(written.glyph, gap);
  }
  const int distance = column - cursorColumn_;
  // A forward move costs 3 bytes for one column, or 3 plus the digits of the distance. The gap
  // wins only when strictly shorter: two ASCII blanks (2 bytes) beat "\x1b[2C" (4 bytes).
  const std::size_t forward = distance == 1 ? 3 : 3 + std::to_string(distance).size();
  if (gap.size() >= forward) {
    return false;
  }
  out += gap;
  return true;
}

void TerminalPainter::paint(const CellGrid& next, std::string& out) {
  if (!known_ || shown_.columns != next.columns || shown_.rows != next.rows) {
    // Resets attributes and clears the screen; the colours in force are then unknown, so the next
    // cell sends both.
    out += "\x1b[0m\x1b[2J";
    ink_.reset();
    paper_.reset();
    shown_ = CellGrid(next.columns, next.rows);
    // No cell of the picture is this one, so every cell is written.
    for (TerminalCell& cell : shown_.cells) {
      cell.glyph = U'\0';
    }
    known_ = true;
    // An unknown cursor makes the first move absolute.
    cursorColumn_ = -1;
    cursorRow_ = -1;
  }
  for (int row = 0; row < next.rows; ++row) {
    for (int column = 0; column < next.columns; ++column) {
      const TerminalCell& cell = next.at(column, row);
      TerminalCell& shown = shown_.at(column, row);
      if (looksAlike(cell, shown)) {
        continue;
      }
      if (!rewriteGap(next, row, column, out)) {
        moveCursor(cursorColumn_, cursorRow_, column, row, out);
      }
      const TerminalCell written = cheaperForm(cell);
      setColours(written, out);
      appendUtf8(written.glyph, out);
      // shown_ keeps the cell as asked, not its cheaper form, because both look the same and
      // looksAlike compares them as asked.
      shown = cell;
      cursorRow_ = row;
      // After the last column the cursor waits to wrap: where it stands is not known.
      cursorColumn_ = column + 1 < next.columns ? column + 1 : -1;
    }
  }
}

}  // namespace duomaze
