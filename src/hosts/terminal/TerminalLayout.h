#pragma once

#include <optional>
#include <string_view>

#include "host/IndexedFrame.h"
#include "hosts/terminal/BlockPicture.h"
#include "hosts/terminal/CellGrid.h"

namespace duomaze {

// The terminal the game needs: the two health lines as text above the playing screen of 91 x 34
// half-block characters.
inline constexpr int kTextLines = 2;
inline constexpr int kLayoutColumns = 91;
inline constexpr int kLayoutRows = kTextLines + 34;
// The compact layout for the classic 80 x 24 terminal: each maze cell two characters.
inline constexpr int kCompactColumns = 80;
inline constexpr int kCompactRows = 24;

// The layout a terminal of this size takes: the full one when it fits, else the compact one;
// nullopt when not even that fits.
[[nodiscard]] std::optional<LayoutSize> layoutSizeFor(int columns, int rows);

// A half-block cell of two colours: the upper half block, or a blank when both are one.
[[nodiscard]] TerminalCell halfBlockCell(std::uint32_t upper, std::uint32_t lower);

// What the terminal shows of a frame, kLayoutColumns x kLayoutRows (compact: kCompactColumns x
// kCompactRows). The playing screen: the two lines of text at its top (the health lines) read
// back from its pixels as characters in their colours, then its picture in half blocks
// (BlockPicture.h); a line of text printed over the picture (a run-time error's message, three
// letters or digits in a row at least) over it as text. The closing picture: in half blocks, in
// the middle. Nothing else is drawn.
[[nodiscard]] CellGrid layoutFrame(const IndexedFrame& frame, LayoutSize size = LayoutSize::Full);

// One line of text in the middle of an otherwise empty grid, light grey on black.
[[nodiscard]] CellGrid layoutMessage(int columns, int rows, std::string_view utf8);

}  // namespace duomaze
