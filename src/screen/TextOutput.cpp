#include "screen/TextOutput.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "screen/Numbers.h"
#include "screen/RuntimeError.h"
#include "textmode/Font.h"

namespace duomaze {

TextGrid textGridOf(ScreenMode mode) {
  switch (mode) {
    case ScreenMode::Mode640x480x16:
      return {80, 30, 16};
    case ScreenMode::Mode320x200x256:
      return {40, 25, 8};
    case ScreenMode::StartupText:
      break;
  }
  return {80, 25, 0};
}

namespace {

const Font& fontOf(ScreenMode mode) {
  return mode == ScreenMode::Mode320x200x256 ? font8x8() : font8x16();
}

// Moves the pixel rows of the text window up by one text row and clears the freed row.
void scrollTextWindow(ScreenState& screen) {
  IndexedFrame& frame = screen.frame;
  const int cell = screen.textGrid.cellHeight;
  const int windowBottomPixel = screen.textGrid.windowBottom() * cell;  // one past the window
  const auto rowBytes = static_cast<std::size_t>(frame.width);
  std::uint8_t* pixels = frame.pixels.data();
  std::memmove(pixels, pixels + rowBytes * static_cast<std::size_t>(cell),
               rowBytes * static_cast<std::size_t>(windowBottomPixel - cell));
  std::memset(pixels + rowBytes * static_cast<std::size_t>(windowBottomPixel - cell),
              screen.backgroundColour, rowBytes * static_cast<std::size_t>(cell));
  frame.markChanged();
}

// The eight pixels of a glyph row as byte masks (0xFF where the glyph has ink), in memory
// order, so that a row is drawn as one 8-byte store.
constexpr std::array<std::uint64_t, 256> makeRowMasks() {
  std::array<std::uint64_t, 256> masks{};
  for (std::size_t bits = 0; bits < masks.size(); ++bits) {
    for (int x = 0; x < 8; ++x) {
      if ((bits & (0x80U >> x)) != 0) {
        masks[bits] |= std::uint64_t{0xFF} << (8 * x);
      }
    }
  }
  return masks;
}

constexpr std::array<std::uint64_t, 256> kRowMasks = makeRowMasks();

std::uint64_t repeatedColour(std::uint8_t colour) {
  return 0x0101010101010101ULL * colour;
}

// The glyph rows of the characters, in the font's cell height (a constant here, so that the
// loop over a glyph's rows unrolls), into the frame from `target` on, one character after
// the other.
template <int CellHeight>
void drawGlyphs(std::uint8_t* target, std::size_t rowBytes, const std::uint8_t* glyphs,
                std::string_view text, std::uint64_t paper, std::uint64_t inkOverPaper) {
  for (const char c : text) {
    const std::uint8_t* glyph =
        glyphs + static_cast<std::size_t>(static_cast<std::uint8_t>(c)) * CellHeight;
    std::uint8_t* out = target;
    for (int y = 0; y < CellHeight; ++y, out += rowBytes) {
      const std::uint64_t pixels = paper ^ (inkOverPaper & kRowMasks[glyph[y]]);
      std::memcpy(out, &pixels, sizeof pixels);
    }
    target += sizeof(std::uint64_t);
  }
}

// Draws the characters at the cursor's row, from its column on; they must fit on the row.
void drawTextRun(ScreenState& screen, std::string_view text) {
  static_assert(std::endian::native == std::endian::little, "row masks are in memory order");
  const Font& font = fontOf(screen.mode);
  const std::uint64_t paper = repeatedColour(screen.backgroundColour);
  const std::uint64_t inkOverPaper = repeatedColour(screen.currentColour) ^ paper;
  const auto rowBytes = static_cast<std::size_t>(screen.frame.width);
  screen.frame.markChanged();
  std::uint8_t* target =
      &screen.frame.at((screen.cursor.column - 1) * 8, (screen.cursor.row - 1) * font.cellHeight);
  if (font.cellHeight == 16) {
    drawGlyphs<16>(target, rowBytes, font.rows.data(), text, paper, inkOverPaper);
  } else {
    drawGlyphs<8>(target, rowBytes, font.rows.data(), text, paper, inkOverPaper);
  }
}

// After a character at the cursor's column: the next column, or the next line after the last.
void advanceCursor(Services& services) {
  ScreenState& screen = services.screen;
  if (screen.cursor.column >= screen.textGrid.columns) {
    endLine(services);
  } else {
    ++screen.cursor.column;
  }
}

}  // namespace

void endLine(Services& services) {
  ScreenState& screen = services.screen;
  screen.cursor.column = 1;
  if (screen.mode == ScreenMode::StartupText) {
    services.host.writeConsole("\n");
    ++screen.cursor.row;
    return;
  }
  if (screen.cursor.row >= screen.textGrid.windowBottom()) {
    scrollTextWindow(screen);
    screen.cursor.row = screen.textGrid.windowBottom();
  } else {
    ++screen.cursor.row;
  }
}

void outputCharacter(Services& services, std::uint8_t character) {
  ScreenState& screen = services.screen;
  if (screen.mode == ScreenMode::StartupText) {
    services.host.writeConsole(std::string_view(reinterpret_cast<const char*>(&character), 1));
    if (screen.cursor.column >= screen.textGrid.columns) {
      // The terminal wraps by itself; only the cursor's bookkeeping follows.
      screen.cursor.column = 1;
      ++screen.cursor.row;
    } else {
      ++screen.cursor.column;
    }
    return;
  }
  drawTextRun(screen, std::string_view(reinterpret_cast<const char*>(&character), 1));
  advanceCursor(services);
}

void outputText(Services& services, std::string_view text) {
  ScreenState& screen = services.screen;
  if (screen.mode == ScreenMode::StartupText) {
    for (const char c : text) {
      outputCharacter(services, static_cast<std::uint8_t>(c));
    }
    return;
  }
  while (!text.empty()) {
    // The characters up to the end of the cursor's row go in one run; the cursor then stands
    // on the run's last column and moves on from there as after a single character.
    const int room = std::max(screen.textGrid.columns - screen.cursor.column + 1, 1);
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(room));
    drawTextRun(screen, text.substr(0, count));
    text.remove_prefix(count);
    screen.cursor.column += static_cast<int>(count) - 1;
    advanceCursor(services);
  }
}

void moveCursor(Services& services, int row, int column) {
  const TextGrid& grid = services.screen.textGrid;
  const bool rowOk = (row >= 1 && row <= grid.windowBottom()) || row == grid.rows;
  if (!rowOk || column < 1 || column > grid.columns) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  services.screen.cursor = {row, column};
}

void printItem(Services& services, std::string_view text, PrintSeparator separator) {
  ScreenState& screen = services.screen;
  const int columnsLeft = screen.textGrid.columns - screen.cursor.column + 1;
  if (static_cast<int>(text.size()) > columnsLeft && screen.cursor.column != 1) {
    endLine(services);
  }
  outputText(services, text);
  switch (separator) {
    case PrintSeparator::Adjacent:
      break;
    case PrintSeparator::EndLine:
      endLine(services);
      break;
    case PrintSeparator::Zone: {
      const int column = screen.cursor.column;
      const int nextZone = ((column - 1) / kPrintZoneWidth + 1) * kPrintZoneWidth + 1;
      const int padding = nextZone - column;
      if (screen.textGrid.columns - column + 1 < padding + kPrintZoneWidth) {
        endLine(services);
      } else {
        constexpr std::string_view kBlanks = "              ";
        static_assert(kBlanks.size() == kPrintZoneWidth);
        outputText(services, kBlanks.substr(0, static_cast<std::size_t>(padding)));
      }
      break;
    }
  }
}

void printItem(Services& services, float number, PrintSeparator separator) {
  printItem(services, numberText(number) + " ", separator);
}

}  // namespace duomaze
