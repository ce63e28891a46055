/*
 * Tests a TextScreen that draws code page 437 glyphs from the 8x16 font into a 640x400 indexed
 * frame, and that edits a typed line from keys. The helpers compare a cell's pixels with the
 * font's glyph bits, sample the cursor's bottom rows, and feed keys one byte at a time. Many tests
 * build a second screen that only writes the expected text plus a line end, then compare pixels.
 * This shows that typing, erasing and taking up a suggestion leave exactly what writing would,
 * including after wraps and scrolls.
 */
#include <gtest/gtest.h>

#include <string>

#include "textmode/Font.h"
#include "textmode/TextScreen.h"

namespace duomaze {
namespace {

// Whether the cell shows the character's glyph in ink on paper, the cursor's rows included.
bool cellShows(const TextScreen& screen, int row, int column, std::uint8_t character) {
  // The font itself is the reference, so these checks hold for any glyph shapes. Only placement
  // and colours are tested.
  const Font& font = font8x16();
  for (int y = 0; y < TextScreen::kCellHeight; ++y) {
    for (int x = 0; x < TextScreen::kCellWidth; ++x) {
      // The leftmost pixel is the row's high bit: x = 0 tests mask 0x80 and x = 7 tests mask 0x01.
      const bool ink = (font.glyphRow(character, y) & (0x80U >> x)) != 0;
      const std::uint8_t expected = ink ? TextScreen::kInk : TextScreen::kPaper;
      // Cell (row 1, column 2) starts at frame pixel (16, 16), because cells are 8 pixels wide and
      // 16 tall.
      if (screen.frame().at(column * 8 + x, row * 16 + y) != expected) {
        return false;
      }
    }
  }
  return true;
}

bool cursorShown(const TextScreen& screen) {
  // Samples only two pixels of the cursor's cell: the left end of row 15 and the right end of row
  // 14. A glyph inked there would also pass, so tests pair this with position checks.
  const int x = screen.cursorColumn() * 8;
  const int y = screen.cursorRow() * 16;
  return screen.frame().at(x, y + 15) == TextScreen::kInk &&
         screen.frame().at(x + 7, y + 14) == TextScreen::kInk;
}

// Only the last key's result is returned. A line ended by an earlier key and followed by more keys
// shows up as nullopt.
std::optional<std::string> typeAll(TextScreen& screen, const std::string& keys) {
  std::optional<std::string> ended;
  for (const char key : keys) {
    ended = screen.type(std::string(1, key));
  }
  return ended;
}

TEST(TextScreen, StartsBlackWithALightGreyInkAtThePcTextModeSize) {
  const TextScreen screen;
  // 640x400 is 80 columns of 8 pixels by 25 rows of 16.
  EXPECT_EQ(screen.frame().width, 640);
  EXPECT_EQ(screen.frame().height, 400);
  EXPECT_EQ(screen.frame().pixels,
            std::vector<std::uint8_t>(std::size_t{640} * 400, TextScreen::kPaper));
  EXPECT_EQ(screen.frame().palette[TextScreen::kPaper], (PaletteEntry{0, 0, 0}));
  EXPECT_EQ(screen.frame().palette[TextScreen::kInk], (PaletteEntry{42, 42, 42}));
  EXPECT_EQ(screen.cursorRow(), 0);
  EXPECT_EQ(screen.cursorColumn(), 0);
}

TEST(TextScreen, WritesGlyphsOfCodePage437AndFollowsLineEnds) {
  TextScreen screen;
  // The line end moves to row 1, column 0, where b is drawn. The carriage return goes back to
  // column 0, so c covers b, and the cursor ends at row 1, column 1.
  screen.write("A\x81\nb\rc");
  EXPECT_TRUE(cellShows(screen, 0, 0, 'A'));
  EXPECT_TRUE(cellShows(screen, 0, 1, 0x81));  // u-umlaut
  EXPECT_TRUE(cellShows(screen, 1, 0, 'c'));   // the carriage return went back over the b
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(TextScreen, WrapsAfterTheLastColumn) {
  TextScreen screen;
  // The 79 dashes fill columns 0 to 78 and x takes column 79. The y wraps to row 1, column 0.
  screen.write(std::string(79, '-') + "xy");
  EXPECT_TRUE(cellShows(screen, 0, 79, 'x'));
  EXPECT_TRUE(cellShows(screen, 1, 0, 'y'));
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(TextScreen, ScrollsUpOneRowWhenALineEndFallsBelowTheLastRow) {
  TextScreen screen;
  // The 25th line end would move below row 24, so the screen scrolls by one row instead.
  for (char line = 'a'; line < 'a' + 25; ++line) {
    screen.write(std::string(1, line) + "\n");
  }
  // 25 line ends: the first line is gone, b is on top, y on row 23, the last row is empty.
  EXPECT_TRUE(cellShows(screen, 0, 0, 'b'));
  EXPECT_TRUE(cellShows(screen, 23, 0, 'y'));
  EXPECT_TRUE(cellShows(screen, 24, 0, ' '));
  EXPECT_EQ(screen.cursorRow(), 24);
  // The frame's changes counter must grow when a write alters pixels, even on a freshly scrolled
  // last row.
  const std::uint64_t before = screen.frame().changes;
  screen.write("z");
  EXPECT_TRUE(cellShows(screen, 24, 0, 'z'));
  EXPECT_GT(screen.frame().changes, before);
}

TEST(TextScreen, TypingEchoesErasesAndEndsTheLineLikeWrittenText) {
  TextScreen typed;
  typed.write("Speed:");
  typed.beginLine();
  EXPECT_TRUE(cursorShown(typed));
  // The third Backspace finds nothing typed and leaves the prompt alone; Escape erases the line.
  EXPECT_EQ(typeAll(typed,
                    "12\b\b\b3x\x1b"
                    "4"),
            std::nullopt);
  // A NUL followed by a scan code is an extended key. It adds nothing to the line.
  EXPECT_EQ(typed.type(std::string_view("\0H", 2)), std::nullopt);  // an extended key types nothing
  EXPECT_EQ(typed.type("5"), std::nullopt);
  EXPECT_EQ(typed.type("\r"), std::optional<std::string>("45"));
  EXPECT_FALSE(typed.typing());

  TextScreen written;
  written.write("Speed:45\n");
  // Pixel equality shows the typed line, once ended, looks exactly like written text followed by a
  // line end.
  EXPECT_EQ(typed.frame().pixels, written.frame().pixels);
  EXPECT_EQ(typed.cursorRow(), 1);
  // After Enter, keys are ignored until beginLine starts another line.
  EXPECT_EQ(typed.type("7"), std::nullopt);  // no line is being typed
  EXPECT_EQ(typed.frame().pixels, written.frame().pixels);
}

TEST(TextScreen, BackspaceGoesBackOverAWrappedLineAtTheBottom) {
  TextScreen screen;
  // 24 line ends put the cursor on the last row, and 78 dots fill columns 0 to 77. So a and b take
  // columns 78 and 79, and c wraps.
  screen.write(std::string(24, '\n') + std::string(78, '.'));
  screen.beginLine();
  typeAll(screen, "abc");  // c wraps onto a new row, which scrolls the screen
  EXPECT_TRUE(cellShows(screen, 23, 79, 'b'));
  EXPECT_TRUE(cellShows(screen, 24, 0, 'c'));
  // Erasing c and then b crosses back to row 23, column 79. The screen does not scroll back down.
  typeAll(screen, "\b\b");
  EXPECT_EQ(screen.cursorRow(), 23);
  EXPECT_EQ(screen.cursorColumn(), 79);
  EXPECT_TRUE(cellShows(screen, 23, 78, 'a'));
  EXPECT_TRUE(cellShows(screen, 24, 0, ' '));
  EXPECT_TRUE(cursorShown(screen));
  EXPECT_EQ(screen.type("\r"), std::optional<std::string>("a"));
}

TEST(TextScreen, SuggestionIsTakenByEnterEditedByBackspaceAndReplacedByTyping) {
  struct Case {
    const char* keys;
    const char* line;
  };
  for (const Case& c :
       {Case{"\r", "1000000"}, Case{"5\r", "5"}, Case{"\b\b\b\r", "1000"}, Case{"\b5\r", "1000005"},
        Case{"\x1b"
             "3\r",
             "3"},
        Case{"\t\r", "1000000"}, Case{"25\b\r", "2"}}) {
    TextScreen screen;
    screen.write("Speed:");
    // The suggestion is drawn after "Speed:", and the cursor waits after its seven characters at
    // column 6 + 7 = 13. Per the cases: Enter or Tab takes it whole, a typed character replaces
    // it, Backspace takes it up and erases from its end, and Escape clears it.
    screen.beginLine("1000000");
    // Dimmed until taken up: not the ink of typed text.
    EXPECT_FALSE(cellShows(screen, 0, 6, '1')) << c.keys;
    EXPECT_TRUE(cursorShown(screen)) << c.keys;
    EXPECT_EQ(screen.cursorColumn(), 13) << c.keys;
    EXPECT_EQ(typeAll(screen, c.keys), std::optional<std::string>(c.line)) << c.keys;
    TextScreen written;
    written.write(std::string("Speed:") + c.line + "\n");
    EXPECT_EQ(screen.frame().pixels, written.frame().pixels) << c.keys;
  }
}

TEST(TextScreen, SuggestionTakenUpOnAWrappedLineKeepsItsCells) {
  TextScreen screen;
  screen.write(std::string(24, '\n') + std::string(78, '.'));
  // Enter's line end from the last row scrolls a second time. So a and b, kept from the
  // suggestion, end on row 22.
  screen.beginLine("abc");  // c wraps onto a new row, which scrolls the screen
  EXPECT_EQ(typeAll(screen, "\b\r"), std::optional<std::string>("ab"));
  EXPECT_TRUE(cellShows(screen, 22, 78, 'a'));
  EXPECT_TRUE(cellShows(screen, 22, 79, 'b'));
}

TEST(TextScreen, TypedLinesStopAtTheLimit) {
  TextScreen screen;
  screen.beginLine();
  // The five keys past kLineLimit are dropped, not wrapped into the returned line.
  typeAll(screen, std::string(TextScreen::kLineLimit + 5, '9'));
  EXPECT_EQ(screen.type("\r"),
            std::optional<std::string>(std::string(TextScreen::kLineLimit, '9')));
}

}  // namespace
}  // namespace duomaze
