/*
 * Renders a scrolling text console into an indexed frame. It keeps each cell's character in cells_
 * beside its pixels, so the cursor underline can be drawn over a cell and erased by repainting it.
 * write prints output text, treating newline and carriage return as cursor moves. beginLine and
 * type then run a one-line editor: beginLine shows a suggestion in dimmer ink, and type takes one
 * key string at a time and returns the finished line on Enter. Keys reach the editor only between
 * beginLine and that Enter, and each call that draws ends with markChanged on the frame.
 */
#include "textmode/TextScreen.h"

#include <algorithm>
#include <cstring>

#include "textmode/Font.h"

namespace duomaze {
namespace {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kBlank = 32;
// The cursor is the underline of the VGA text mode: the cell's two lowest pixel rows.
constexpr int kCursorTop = 14;

std::size_t cellIndex(int row, int column) {
  return static_cast<std::size_t>(row) * TextScreen::kColumns + static_cast<std::size_t>(column);
}

}  // namespace

// The frame starts as all paper and every cell as blank; here only the two ink colours get palette
// entries, with the suggestion ink half as bright as the normal ink.
TextScreen::TextScreen() {
  frame_.width = kColumns * kCellWidth;
  frame_.height = kRows * kCellHeight;
  frame_.pixels.assign(static_cast<std::size_t>(frame_.width) * frame_.height, kPaper);
  frame_.palette[kInk] = {42, 42, 42};
  frame_.palette[kSuggestionInk] = {21, 21, 21};
  cells_.fill(kBlank);
}

void TextScreen::write(std::string_view cp437) {
  // An empty text returns before markChanged and leaves the frame unmarked.
  if (cp437.empty()) {
    return;
  }
  for (const char c : cp437) {
    const auto character = static_cast<std::uint8_t>(c);
    if (character == '\n') {
      column_ = 0;
      lineFeed();
    } else if (character == '\r') {
      column_ = 0;
    } else {
      put(character);
    }
  }
  frame_.markChanged();
}

void TextScreen::beginLine(std::string_view suggestion) {
  typing_ = true;
  line_.clear();
  // The suggestion is cut to kLineLimit bytes and control codes are dropped, so line_ holds
  // exactly what was drawn.
  for (const char c : suggestion.substr(0, kLineLimit)) {
    const auto character = static_cast<std::uint8_t>(c);
    if (character < kBlank) {
      continue;
    }
    line_.push_back(c);
    drawCell(row_, column_, character, kSuggestionInk);
    if (++column_ == kColumns) {
      column_ = 0;
      lineFeed();
    }
  }
  // Only a non-empty suggestion counts, so a suggestion made only of control codes behaves like
  // none.
  suggested_ = !line_.empty();
  drawCursor(true);
  frame_.markChanged();
}

std::optional<std::string> TextScreen::type(std::string_view keyString) {
  if (!typing_ || keyString.size() != 1) {
    return std::nullopt;
  }
  const auto key = static_cast<std::uint8_t>(keyString[0]);
  // The underline is erased first and drawn again at the end only while typing goes on, so Enter
  // leaves none behind.
  drawCursor(false);
  std::optional<std::string> ended;
  if (key == kEnter) {
    // Enter and Backspace repaint a pending suggestion in normal ink, which accepts it as typed
    // text.
    takeUpSuggestion();
    column_ = 0;
    lineFeed();
    typing_ = false;
    suggested_ = false;
    // A moved-from string is left in an unspecified state, hence the clear that follows.
    ended = std::move(line_);
    line_.clear();
  } else if (key == kBackspace) {
    takeUpSuggestion();
    eraseLastTyped();
  } else if (key == kEscape) {
    while (!line_.empty()) {
      eraseLastTyped();
    }
    suggested_ = false;
  } else if (key >= kBlank && (suggested_ || line_.size() < kLineLimit)) {
    if (suggested_) {
      while (!line_.empty()) {
        eraseLastTyped();
      }
      suggested_ = false;
    }
    line_.push_back(static_cast<char>(key));
    put(key);
  }
  if (typing_) {
    drawCursor(true);
  }
  frame_.markChanged();
  return ended;
}

void TextScreen::takeUpSuggestion() {
  if (!suggested_) {
    return;
  }
  // The line ends at the cursor: its cells are the ones just before it, wrapped rows included.
  int row = row_;
  int column = column_;
  // Walks the line backwards from the cursor and steps to the end of the row above at column 0. It
  // stops at the top-left cell, since a scroll has pushed any earlier characters off the screen.
  for (auto at = line_.rbegin(); at != line_.rend() && (row > 0 || column > 0); ++at) {
    if (column == 0) {
      --row;
      column = kColumns;
    }
    --column;
    drawCell(row, column, static_cast<std::uint8_t>(*at));
  }
  suggested_ = false;
}

void TextScreen::put(std::uint8_t character) {
  drawCell(row_, column_, character);
  if (++column_ == kColumns) {
    column_ = 0;
    lineFeed();
  }
}

void TextScreen::lineFeed() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  // On the last row the whole screen scrolls: pixel rows move up one cell height, the freed row
  // becomes paper, and cells_ moves in step while row_ stays put.
  const auto rowBytes = static_cast<std::size_t>(frame_.width) * kCellHeight;
  std::uint8_t* pixels = frame_.pixels.data();
  std::memmove(pixels, pixels + rowBytes, rowBytes * (kRows - 1));
  std::memset(pixels + rowBytes * (kRows - 1), kPaper, rowBytes);
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), kBlank);
}

void TextScreen::eraseLastTyped() {
  if (line_.empty()) {
    return;
  }
  line_.pop_back();
  // A line that wrapped goes back to the end of the row above; a scroll moved that row up
  // together with the cursor's own.
  if (column_ == 0) {
    // At the top-left cell nothing is redrawn, but the byte has still been dropped from line_.
    if (row_ == 0) {
      return;
    }
    --row_;
    column_ = kColumns;
  }
  --column_;
  drawCell(row_, column_, kBlank);
}

// Records the character in cells_ and repaints every pixel of the cell, so a redraw also clears
// whatever stood there.
void TextScreen::drawCell(int row, int column, std::uint8_t character, std::uint8_t ink) {
  cells_[cellIndex(row, column)] = character;
  const Font& font = font8x16();
  const int left = column * kCellWidth;
  const int top = row * kCellHeight;
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint8_t bits = font.glyphRow(character, y);
    for (int x = 0; x < kCellWidth; ++x) {
      frame_.at(left + x, top + y) = (bits & (0x80U >> x)) != 0 ? ink : kPaper;
    }
  }
}

void TextScreen::drawCursor(bool shown) {
  // Repainting the cell from cells_ removes any underline before a new one is drawn over the rows
  // from kCursorTop to the bottom of the cell.
  drawCell(row_, column_, cells_[cellIndex(row_, column_)]);
  if (shown) {
    for (int y = kCursorTop; y < kCellHeight; ++y) {
      for (int x = 0; x < kCellWidth; ++x) {
        frame_.at(column_ * kCellWidth + x, row_ * kCellHeight + y) = kInk;
      }
    }
  }
}

}  // namespace duomaze
