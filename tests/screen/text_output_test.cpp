/*
 * Checks how printed text lands on the indexed frame in the two graphics modes: glyph pixels, cell
 * clearing, print zones, line wrapping, scrolling of the text window and the cursor limits.
 * TextScreen wraps a HeadlessHost and Services and switches to a mode on construction. Its helpers
 * compare one text cell against the mode's font or against a single colour. paintRows and
 * expectScrolledOnce give each text row its own colour, so a scroll shows up as moved pixels. Rows
 * and columns are 1-based and cells are 8 pixels wide and 16 or 8 high. Each mode has a scrolling
 * window with one more text row below it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "screen/Graphics.h"
#include "screen/RuntimeError.h"
#include "screen/TextOutput.h"
#include "textmode/Font.h"

namespace duomaze {
namespace {

// Per-mode facts the tests compare against: the font's cell height and the number of rows in the
// scrolling window.
struct ModeCase {
  ScreenMode mode;
  int cellHeight;
  int windowRows;  // the last text row lies below them
  const char* name;
};

// 640x480 uses the 16-pixel font with 29 window rows; 320x200 uses the 8-pixel font with 24.
const ModeCase kModes[] = {
    {ScreenMode::Mode640x480x16, 16, 29, "Mode640x480"},
    {ScreenMode::Mode320x200x256, 8, 24, "Mode320x200"},
};

// Names each instantiated test after its mode instead of an index.
std::string modeName(const testing::TestParamInfo<ModeCase>& info) {
  return info.param.name;
}

// Picks the font a mode draws with: the 8x8 font for 320x200 and the 8x16 one otherwise, matching
// the cell heights in kModes.
const Font& fontOf(ScreenMode mode) {
  return mode == ScreenMode::Mode320x200x256 ? font8x8() : font8x16();
}

// Test harness pairing a host with Services that are already in a graphics mode.
class TextScreen {
 public:
  // services is built from host before this body runs, because members initialise in declaration
  // order.
  explicit TextScreen(ScreenMode mode) { setScreenMode(services, mode); }

  IndexedFrame& frame() { return services.screen.frame; }
  [[nodiscard]] int cellHeight() const { return services.screen.textGrid.cellHeight; }

  // fill writes every pixel, so later checks can tell touched cells from untouched ones.
  void fill(std::uint8_t colour) {
    std::fill(frame().pixels.begin(), frame().pixels.end(), colour);
  }

  // Differences between the text cell and the character drawn in the colour on colour 0.
  [[nodiscard]] std::string cellMismatch(int row, int column, std::uint8_t character,
                                         std::uint8_t colour) {
    // The font is looked up from the current mode, so a check made after a mode change uses the
    // new font.
    const Font& font = fontOf(services.screen.mode);
    std::string mismatch;
    for (int y = 0; y < font.cellHeight; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Bit 7 of a glyph row is the leftmost pixel, so 0x80 >> x picks column x.
        const bool set = (font.glyphRow(character, y) & (0x80 >> x)) != 0;
        const std::uint8_t want = set ? colour : 0;
        // Cell (row, column) starts at pixel ((column-1)*8, (row-1)*cellHeight); with the 16-pixel
        // font, row 3, column 5 starts at (32, 32).
        const std::uint8_t got = frame().at((column - 1) * 8 + x, (row - 1) * font.cellHeight + y);
        if (got != want) {
          // Each wrong pixel is listed with its place and both colours, so an empty string means
          // an exact match.
          mismatch += " (" + std::to_string(x) + "," + std::to_string(y) +
                      ")=" + std::to_string(got) + " not " + std::to_string(want);
        }
      }
    }
    return mismatch;
  }

  // True only if every pixel of the cell holds the one colour; used for blanks, padding and
  // untouched neighbours.
  [[nodiscard]] bool cellIsAll(int row, int column, std::uint8_t colour) {
    for (int y = 0; y < cellHeight(); ++y) {
      for (int x = 0; x < 8; ++x) {
        if (frame().at((column - 1) * 8 + x, (row - 1) * cellHeight() + y) != colour) {
          return false;
        }
      }
    }
    return true;
  }

  // host must stay declared before services, which is built from it.
  HeadlessHost host;
  Services services{host};
};

// Counts the set pixels of a glyph. bits &= bits - 1 clears the lowest set bit, so the inner loop
// runs once per inked pixel.
int inkPixels(const Font& font, std::uint8_t character) {
  int count = 0;
  for (int y = 0; y < font.cellHeight; ++y) {
    for (int bits = font.glyphRow(character, y); bits != 0; bits &= bits - 1) {
      ++count;
    }
  }
  return count;
}

class CharacterOutputTest : public testing::TestWithParam<ModeCase> {};

TEST_P(CharacterOutputTest, GlyphFillsItsCellInTheCurrentColourOnColourZero) {
  TextScreen screen(GetParam().mode);
  screen.fill(9);  // cells must be cleared, not drawn over
  setCurrentColour(screen.services.screen, 14);
  moveCursor(screen.services, 3, 5);

  printItem(screen.services, "A", PrintSeparator::Adjacent);

  const Font& font = fontOf(GetParam().mode);
  ASSERT_EQ(font.cellHeight, GetParam().cellHeight);
  const int ink = inkPixels(font, 'A');
  // More than 8 set pixels, and fewer than half the cell, shows that 'A' is a real glyph, neither
  // blank nor solid.
  EXPECT_GT(ink, 8);
  EXPECT_LT(ink, 8 * font.cellHeight / 2);
  EXPECT_EQ(screen.cellMismatch(3, 5, 'A', 14), "");
  // One character advances the cursor one column on the same row.
  EXPECT_EQ(screen.services.screen.cursor, (TextCursor{3, 6}));
  // The neighbouring cells keep what they had.
  EXPECT_TRUE(screen.cellIsAll(3, 4, 9));
  EXPECT_TRUE(screen.cellIsAll(3, 6, 9));
  EXPECT_TRUE(screen.cellIsAll(2, 5, 9));
  EXPECT_TRUE(screen.cellIsAll(4, 5, 9));
}

TEST_P(CharacterOutputTest, BlanksClearTheirCells) {
  TextScreen screen(GetParam().mode);
  screen.fill(9);
  // NUL, space and 0xFF all draw as blank cells in colour 0. The fourth cell, never written, keeps
  // its 9.
  printItem(screen.services, std::string("\0 \xFF", 3), PrintSeparator::Adjacent);
  EXPECT_TRUE(screen.cellIsAll(1, 1, 0));
  EXPECT_TRUE(screen.cellIsAll(1, 2, 0));
  EXPECT_TRUE(screen.cellIsAll(1, 3, 0));
  EXPECT_TRUE(screen.cellIsAll(1, 4, 9));
}

TEST_P(CharacterOutputTest, SymbolAndAccentedCharactersDrawTheirGlyphs) {
  TextScreen screen(GetParam().mode);
  setCurrentColour(screen.services.screen, 2);
  printItem(screen.services, "\x01\x7F\x84\xDB", PrintSeparator::Adjacent);
  EXPECT_EQ(screen.cellMismatch(1, 1, 0x01, 2), "");
  EXPECT_EQ(screen.cellMismatch(1, 2, 0x7F, 2), "");
  EXPECT_EQ(screen.cellMismatch(1, 3, 0x84, 2), "");
  EXPECT_TRUE(screen.cellIsAll(1, 4, 2));  // full block
}

TEST_P(CharacterOutputTest, PrintingInTheLastColumnMovesToTheNextRow) {
  TextScreen screen(GetParam().mode);
  const int columns = screen.services.screen.textGrid.columns;
  moveCursor(screen.services, 2, columns);
  printItem(screen.services, "X", PrintSeparator::Adjacent);
  // Printing in the last column moves the cursor at once to column 1 of the next row, before
  // anything else is printed.
  EXPECT_EQ(screen.services.screen.cursor, (TextCursor{3, 1}));
  printItem(screen.services, "Y", PrintSeparator::Adjacent);
  EXPECT_EQ(screen.cellMismatch(2, columns, 'X', 15), "");
  EXPECT_EQ(screen.cellMismatch(3, 1, 'Y', 15), "");
  EXPECT_EQ(screen.services.screen.cursor, (TextCursor{3, 2}));
}

// Texts drawn a row's worth at a time against the same characters output one by one: from
// every kind of start (mid-row, near the row's end, on the window's last row where the text
// scrolls, on the last text row below the window), in several colours over a busy screen.
TEST_P(CharacterOutputTest, TextIsTheSameAsItsCharactersOneByOne) {
  // A fixed seed keeps the random screen and texts the same on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  const ModeCase& mode = GetParam();
  TextScreen together(mode.mode);
  for (std::uint8_t& pixel : together.frame().pixels) {
    // Masking with 15 keeps the pixels valid in the 16-colour mode too.
    pixel = static_cast<std::uint8_t>(byte(random) & 15);
  }
  const int columns = together.services.screen.textGrid.columns;
  const int lastRow = together.services.screen.textGrid.rows;
  struct Start {
    int row;
    int column;
  };
  // The starts cover text that wraps mid-row, text beginning in the last column, text scrolling
  // from the window's last row, and text on the row below the window.
  const Start starts[] = {{1, 1},
                          {2, 29},
                          {5, columns - 3},
                          {3, columns},
                          {mode.windowRows, columns - 10},
                          {mode.windowRows, 1},
                          {lastRow, columns - 5}};
  for (const Start start : starts) {
    // 90 characters exceed both row widths, so the longest text always wraps at least once.
    for (const std::size_t length : {std::size_t{1}, std::size_t{7}, std::size_t{90}}) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>(byte(random));
      }
      TextScreen alone(mode.mode);
      // Copying the whole screen state makes alone start from the same pixels, cursor and grid as
      // together.
      alone.services.screen = together.services.screen;
      const auto colour = static_cast<std::uint8_t>(byte(random) & 15);
      for (TextScreen* screen : {&together, &alone}) {
        screen->services.screen.currentColour = colour;
        // The background always differs from the foreground, so a character drawn in the wrong one
        // shows.
        screen->services.screen.backgroundColour = colour == 3 ? 0 : 3;
        moveCursor(screen->services, start.row, start.column);
      }
      // The text goes through outputText on one screen and byte by byte through outputCharacter on
      // the other; frames and cursors must match exactly.
      outputText(together.services, text);
      for (const char c : text) {
        outputCharacter(alone.services, static_cast<std::uint8_t>(c));
      }
      const std::string where = std::to_string(start.row) + "," + std::to_string(start.column) +
                                " length " + std::to_string(length);
      // together is reused for the next case, so ASSERT stops at the first difference rather than
      // comparing screens that have already diverged.
      ASSERT_TRUE(together.frame().pixels == alone.frame().pixels) << where;
      ASSERT_EQ(together.services.screen.cursor, alone.services.screen.cursor) << where;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, CharacterOutputTest, testing::ValuesIn(kModes), modeName);

TEST(HealthLineTest, LabelZoneThenMinusOneFillsColumnsAsPrinted) {
  TextScreen screen(ScreenMode::Mode640x480x16);
  screen.fill(7);
  setCurrentColour(screen.services.screen, 10);
  moveCursor(screen.services, 1, 1);

  // The label is 17 characters, so zone padding clears columns 18 to 28 and the number starts at
  // the zone column, 29.
  const std::string label = "Player 1 health: ";
  printItem(screen.services, label, PrintSeparator::Zone);
  printItem(screen.services, -1.0F, PrintSeparator::EndLine);

  for (int column = 1; column <= 17; ++column) {
    EXPECT_EQ(screen.cellMismatch(1, column, static_cast<std::uint8_t>(label[column - 1]), 10), "")
        << "column " << column;
  }
  // Padding is drawn as blank cells in colour 0, over the 7 beneath them.
  for (int column = 18; column <= 28; ++column) {
    EXPECT_TRUE(screen.cellIsAll(1, column, 0)) << "padding column " << column;
  }
  EXPECT_EQ(screen.cellMismatch(1, 29, '-', 10), "");
  EXPECT_EQ(screen.cellMismatch(1, 30, '1', 10), "");
  EXPECT_TRUE(screen.cellIsAll(1, 31, 0));  // the blank after a number
  // Column 32 keeps its 7, so EndLine moves the cursor without clearing the rest of the row.
  EXPECT_TRUE(screen.cellIsAll(1, 32, 7));
  // The next row is untouched as well.
  EXPECT_TRUE(screen.cellIsAll(2, 1, 7));
  EXPECT_EQ(screen.services.screen.cursor, (TextCursor{2, 1}));
}

// Without setCurrentColour, text is drawn in colour 15. Zero prints as a blank sign place, the
// digit and a trailing blank.
TEST(HealthLineTest, ZeroPrintsBlankDigitBlank) {
  TextScreen screen(ScreenMode::Mode640x480x16);
  screen.fill(7);
  moveCursor(screen.services, 2, 1);
  printItem(screen.services, "Player 2 health: ", PrintSeparator::Zone);
  printItem(screen.services, 0.0F, PrintSeparator::EndLine);
  EXPECT_TRUE(screen.cellIsAll(2, 29, 0));
  EXPECT_EQ(screen.cellMismatch(2, 30, '0', 15), "");
  EXPECT_TRUE(screen.cellIsAll(2, 31, 0));
  EXPECT_TRUE(screen.cellIsAll(2, 32, 7));
  EXPECT_EQ(screen.services.screen.cursor, (TextCursor{3, 1}));
}

// One zone case: the start column, the length of text printed with a Zone separator, and where the
// cursor should end up.
struct ZoneCase {
  ScreenMode mode;
  int startColumn;
  int textLength;
  TextCursor after;
};

class ZoneTest : public testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneTest, PadsToTheNextZoneOrEndsTheLine) {
  TextScreen screen(GetParam().mode);
  screen.fill(7);
  moveCursor(screen.services, 5, GetParam().startColumn);
  printItem(screen.services, std::string(static_cast<std::size_t>(GetParam().textLength), 'x'),
            PrintSeparator::Zone);
  const TextCursor after = screen.services.screen.cursor;
  EXPECT_EQ(after, GetParam().after);
  const int textEnd = GetParam().startColumn + GetParam().textLength;  // first column after
  // If the cursor stayed on row 5, it stopped at a zone start and everything before that is
  // padding. If the line ended, nothing is padded, so only textEnd itself is checked.
  const int paddedTo = after.row == 5 ? after.column : textEnd;
  for (int column = textEnd; column < paddedTo; ++column) {
    EXPECT_TRUE(screen.cellIsAll(5, column, 0)) << "padding column " << column;
  }
  // Text reaching the last column leaves no column after the padding, so there is nothing to check
  // there.
  if (paddedTo <= screen.services.screen.textGrid.columns) {
    EXPECT_TRUE(screen.cellIsAll(5, paddedTo, 7)) << "first column after the padding";
  }
}

constexpr ScreenMode k640 = ScreenMode::Mode640x480x16;
constexpr ScreenMode k320 = ScreenMode::Mode320x200x256;

// Zones start at columns 1, 15, 29, 43, 57 and 71; padding needs a whole zone after it.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoneTest,
    testing::Values(ZoneCase{k640, 1, 17, {5, 29}},  // the health label
                    ZoneCase{k640, 1, 3, {5, 15}}, ZoneCase{k640, 15, 1, {5, 29}},
                    ZoneCase{k640, 44, 1, {5, 57}},   // from 45: 12 of padding, 36 left
                    ZoneCase{k640, 1, 47, {5, 57}},   // from 48: 9 of padding, 33 left
                    ZoneCase{k640, 50, 9, {6, 1}},    // from 59: 12 of padding, 22 left
                    ZoneCase{k640, 1, 79, {6, 1}},    // from 80: no zone left
                    ZoneCase{k320, 1, 3, {5, 15}},    // from 4: 11 of padding, 37 left
                    ZoneCase{k320, 1, 17, {6, 1}}));  // from 18: 11 of padding, 23 left

// One adjacent-print case: the start column, the text length, where the first character is drawn,
// and the cursor afterwards.
struct WrapCase {
  int startColumn;
  int textLength;
  TextCursor firstCharacter;
  TextCursor after;
};

class PrintWrapTest : public testing::TestWithParam<WrapCase> {};

TEST_P(PrintWrapTest, EndsTheLineFirstWhenTheTextDoesNotFit) {
  TextScreen screen(ScreenMode::Mode640x480x16);
  screen.fill(7);
  moveCursor(screen.services, 3, GetParam().startColumn);
  printItem(screen.services, std::string(static_cast<std::size_t>(GetParam().textLength), 'w'),
            PrintSeparator::Adjacent);
  const TextCursor first = GetParam().firstCharacter;
  EXPECT_EQ(screen.cellMismatch(first.row, first.column, 'w', 15), "");
  // When the text moved to the next row, the starting cell must still hold the fill colour,
  // showing the line was ended without drawing blanks.
  if (first.row != 3) {
    EXPECT_TRUE(screen.cellIsAll(3, GetParam().startColumn, 7)) << "row left untouched";
  }
  EXPECT_EQ(screen.services.screen.cursor, GetParam().after);
}

// In the 80-column mode, text that does not fit ends the line first, unless the cursor is already
// at column 1. From there a 100-character text fills row 3 and puts 20 on row 4.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintWrapTest,
    testing::Values(WrapCase{75, 10, {4, 1}, {4, 11}},    // 6 columns left: line ended first
                    WrapCase{71, 10, {3, 71}, {4, 1}},    // exactly fits
                    WrapCase{80, 2, {4, 1}, {4, 3}},      // 1 column left
                    WrapCase{1, 100, {3, 1}, {4, 21}}));  // column 1: runs on over the row end

TEST(PrintNumberTest, NumberIsItsTextAndOneBlank) {
  HeadlessHost host;
  Services services(host);
  printItem(services, 3.0F, PrintSeparator::EndLine);
  printItem(services, -0.25F, PrintSeparator::Adjacent);
  // Fractions print without a leading zero: -0.25 gives "-.25 ".
  EXPECT_EQ(host.console(), " 3 \n-.25 ");
}

// Before any graphics mode is set, printing goes to the host console byte for byte and no frame
// exists.
TEST(StartupConsoleTest, PrintedBytesGoToTheConsoleUnchanged) {
  HeadlessHost host;
  Services services(host);
  printItem(services, "Keys left: asdw", PrintSeparator::EndLine);
  printItem(services, "Unzul\x84ssig", PrintSeparator::Zone);
  printItem(services, "x", PrintSeparator::Adjacent);
  // The 10-byte word ends at column 10, so zone padding adds four blanks to reach column 15.
  EXPECT_EQ(host.console(), "Keys left: asdw\nUnzul\x84ssig    x");
  EXPECT_TRUE(services.screen.frame.pixels.empty());
}

class ScrollTest : public testing::TestWithParam<ModeCase> {};

// Every text row of the screen painted in its own colour, so that moved rows show.
void paintRows(TextScreen& screen) {
  IndexedFrame& frame = screen.frame();
  for (int y = 0; y < frame.height; ++y) {
    const auto colour = static_cast<std::uint8_t>(1 + y / screen.cellHeight());
    std::fill_n(frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width, frame.width,
                colour);
  }
}

std::vector<std::uint8_t> pixelRow(const IndexedFrame& frame, int y) {
  const auto start = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
  return {start, start + frame.width};
}

// Checks a single scroll: each window pixel row came up one cell, the freed bottom cell row is 0,
// and the rows below the window are unchanged.
void expectScrolledOnce(const IndexedFrame& before, const IndexedFrame& after, int cellHeight,
                        int windowRows) {
  const int windowBottom = windowRows * cellHeight;  // first pixel row below the window
  for (int y = 0; y < windowBottom - cellHeight; ++y) {
    ASSERT_EQ(pixelRow(after, y), pixelRow(before, y + cellHeight)) << "pixel row " << y;
  }
  for (int y = windowBottom - cellHeight; y < windowBottom; ++y) {
    ASSERT_EQ(pixelRow(after, y), std::vector<std::uint8_t>(after.width, 0))
        << "freed pixel row " << y;
  }
  for (int y = windowBottom; y < after.height; ++y) {
    ASSERT_EQ(pixelRow(after, y), pixelRow(before, y)) << "last text row, pixel row " << y;
  }
}

TEST_P(ScrollTest, LineEndOnTheWindowsLastRowMovesTheWindowUp) {
  TextScreen screen(GetParam().mode);
  paintRows(screen);
  moveCursor(screen.services, GetParam().windowRows, 1);
  printItem(screen.services, "Z", PrintSeparator::Adjacent);
  // The snapshot is taken after "Z" is drawn, so the scrolled window must carry the Z up too.
  const IndexedFrame before = screen.frame();

  // An empty item with EndLine only ends the line, which on the window's last row scrolls the
  // window.
  printItem(screen.services, "", PrintSeparator::EndLine);

  expectScrolledOnce(before, screen.frame(), GetParam().cellHeight, GetParam().windowRows);
  // The cursor stays on the window's last row, now blank, at column 1.
  EXPECT_EQ(screen.services.screen.cursor, (TextCursor{GetParam().windowRows, 1}));
}

TEST_P(ScrollTest, CharacterInTheLastColumnOfTheWindowsLastRowScrolls) {
  TextScreen screen(GetParam().mode);
  paintRows(screen);
  const int columns = screen.services.screen.textGrid.columns;
  moveCursor(screen.services, GetParam().windowRows, columns - 1);
  printItem(screen.services, "Q", PrintSeparator::Adjacent);
  // R fills the last column of the window's last row, which moves to the next row and scrolls at
  // once, so Q and R end up one row higher.
  printItem(screen.services, "R", PrintSeparator::Adjacent);

  ASSERT_EQ(screen.cellMismatch(GetParam().windowRows - 1, columns - 1, 'Q', 15), "");
  ASSERT_EQ(screen.cellMismatch(GetParam().windowRows - 1, columns, 'R', 15), "");
  EXPECT_TRUE(screen.cellIsAll(GetParam().windowRows, 1, 0));
  // paintRows gave the row below the window colour windowRows + 1, and it must still have it.
  const auto lastRowColour = static_cast<std::uint8_t>(GetParam().windowRows + 1);
  EXPECT_TRUE(screen.cellIsAll(GetParam().windowRows + 1, 1, lastRowColour));
  // Row 1 now shows what was row 2, painted 2.
  EXPECT_TRUE(screen.cellIsAll(1, 1, 2));
  EXPECT_EQ(screen.services.screen.cursor, (TextCursor{GetParam().windowRows, 1}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ScrollTest, testing::ValuesIn(kModes), modeName);

// One moveCursor case: the mode, the asked row and column, and whether the move should be
// accepted.
struct CursorCase {
  ScreenMode mode;
  int row;
  int column;
  bool allowed;
};

class MoveCursorTest : public testing::TestWithParam<CursorCase> {};

TEST_P(MoveCursorTest, AcceptsTheWindowAndTheLastRowOnly) {
  HeadlessHost host;
  Services services(host);
  setScreenMode(services, GetParam().mode);
  // A known start lets a refused move be shown to leave the cursor where it was.
  moveCursor(services, 2, 3);
  if (GetParam().allowed) {
    moveCursor(services, GetParam().row, GetParam().column);
    EXPECT_EQ(services.screen.cursor, (TextCursor{GetParam().row, GetParam().column}));
    return;
  }
  try {
    moveCursor(services, GetParam().row, GetParam().column);
    FAIL() << "no error for row " << GetParam().row << ", column " << GetParam().column;
  } catch (const RuntimeError& error) {
    // Refused positions raise the illegal-function-call error and leave the cursor unchanged.
    EXPECT_EQ(error.code(), kIllegalFunctionCall);
  }
  EXPECT_EQ(services.screen.cursor, (TextCursor{2, 3}));
}

// Rows run from 1 to the last text row, 30 or 25, and columns from 1 to 80 or 40; anything
// outside, including 0, is refused.
INSTANTIATE_TEST_SUITE_P(Table, MoveCursorTest,
                         testing::Values(CursorCase{ScreenMode::Mode640x480x16, 1, 1, true},
                                         CursorCase{ScreenMode::Mode640x480x16, 29, 80, true},
                                         CursorCase{ScreenMode::Mode640x480x16, 30, 1,
                                                    true},  // the last row
                                         CursorCase{ScreenMode::Mode640x480x16, 31, 1, false},
                                         CursorCase{ScreenMode::Mode640x480x16, 0, 1, false},
                                         CursorCase{ScreenMode::Mode640x480x16, 1, 0, false},
                                         CursorCase{ScreenMode::Mode640x480x16, 1, 81, false},
                                         CursorCase{ScreenMode::Mode320x200x256, 25, 40, true},
                                         CursorCase{ScreenMode::Mode320x200x256, 26, 1, false},
                                         CursorCase{ScreenMode::Mode320x200x256, 1, 41, false}));

}  // namespace
}  // namespace duomaze
