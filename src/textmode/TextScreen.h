#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/IndexedFrame.h"

namespace duomaze {

// The text screen a PC starts in: 80 x 25 cells of code page 437 in the 8x16 font, light grey
// on black, scrolling up when a line end falls below the last row. Any host can show it: it
// draws into an indexed frame of 640 x 400 pixels and takes key strings for its typing line.
class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCellWidth = 8;
  static constexpr int kCellHeight = 16;
  // Colours of the text screen's palette: black paper, light grey ink.
  static constexpr std::uint8_t kPaper = 0;
  static constexpr std::uint8_t kInk = 7;
  // A suggested line shows in dark grey until it is taken up.
  static constexpr std::uint8_t kSuggestionInk = 8;
  // A typed line holds at most this many characters, as a PC's line input did.
  static constexpr std::size_t kLineLimit = 255;

  TextScreen();

  // Code page 437 text at the cursor. A line feed starts the next line, a carriage return goes
  // back to column 1; every other byte shows its glyph.
  void write(std::string_view cp437);

  // Starts a typing line at the cursor; the cursor shows until the line ends. A suggestion
  // stands on the line, dimmed, as if typed: Enter takes it, Backspace takes it up for editing,
  // Escape erases it and a typed character replaces it.
  void beginLine(std::string_view suggestion = {});
  [[nodiscard]] bool typing() const { return typing_; }
  // One key press for the typing line: a printable character is echoed, Backspace erases the
  // last typed character, Escape the whole line; Enter ends the line, which is then returned.
  // Other keys, and every key while no line is being typed, do nothing.
  std::optional<std::string> type(std::string_view keyString);

  // Its count of changes grows whenever the text changes, so that a host presents only what is
  // new.
  [[nodiscard]] const IndexedFrame& frame() const { return frame_; }
  // Row and column of the cursor, counted from 0.
  [[nodiscard]] int cursorRow() const { return row_; }
  [[nodiscard]] int cursorColumn() const { return column_; }

 private:
  void put(std::uint8_t character);
  void lineFeed();
  void eraseLastTyped();
  void drawCell(int row, int column, std::uint8_t character, std::uint8_t ink = kInk);
  // The suggestion on the line becomes typed text.
  void takeUpSuggestion();
  void drawCursor(bool shown);

  IndexedFrame frame_;
  // The character in every cell, to redraw a cell the cursor leaves.
  std::array<std::uint8_t, static_cast<std::size_t>(kColumns) * kRows> cells_{};
  int row_ = 0;
  int column_ = 0;
  bool typing_ = false;
  std::string line_;
  // The line is still the suggestion it started with.
  bool suggested_ = false;
};

}  // namespace duomaze
