/*
 * Tests checkLevelBytes, which reads one level's bytes as the game would and returns findings,
 * each with a line, a severity and a message, plus a model of the level when reading succeeds.
 * Each case starts from a clean level that gives no findings and changes one thing: a row, a
 * parameter or the line ends. Quiet cases assert that nothing is reported for what the game
 * accepts. Finding cases, grouped by file shape, parameters, rows, markers and routes, each assert
 * one expected finding on its line. A LevelContext tells the check what earlier levels placed.
 */
#include <gtest/gtest.h>

#include "check/CheckLevel.h"
#include "support/Levels.h"

namespace duomaze {
namespace {

using testing_support::levelFile;

std::string padded(std::string row) {
  row.resize(29, ' ');
  return row;
}

// A row of 29 characters with each piece of text starting at its column.
std::string placed(std::initializer_list<std::pair<int, std::string>> pieces) {
  std::string row(29, ' ');
  for (const auto& [column, text] : pieces) {
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  }
  return row;
}

const std::vector<std::string> kParameters = {"5", "9", "0", "0", "0", "0"};

// Plays as written: both players reach the exit, monster 1 can move, nothing to report.
std::vector<std::string> cleanRows() {
  // Row 1: p in column 1, q in column 3, bonus s in column 7. Row 3: monster 1 in column 6 and the
  // exit in column 17, which the first test reads back from the model.
  return {padded("p q   s"), padded(""), padded("     1          a")};
}

std::string withRow(int row, const std::string& text) {
  std::vector<std::string> rows = cleanRows();
  rows.resize(21);
  rows[static_cast<std::size_t>(row - 1)] = text;
  return levelFile("", kParameters, rows);
}

std::string withParameters(const std::vector<std::string>& parameters) {
  return levelFile("", parameters, cleanRows());
}

// Replaces every occurrence. The search resumes after each inserted text, so text the replacement
// itself contains is never matched again; replacing \r\n by \n turns CR LF line ends into line
// feeds alone.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Renders findings one per line as line, severity and message, so a failed expectation shows
// everything that was reported.
std::string describe(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings) {
    text += std::to_string(f.line) + (f.severity == Severity::Error ? " error: " : " warning: ") +
            f.message + "\n";
  }
  return text;
}

TEST(CheckLevel, ACleanLevelGivesNoFindings) {
  // With an empty context, no figure was placed by an earlier level.
  const LevelCheck check = checkLevelBytes(levelFile("", kParameters, cleanRows()), {});
  EXPECT_TRUE(check.findings.empty()) << describe(check.findings);
  ASSERT_TRUE(check.model.has_value());
  // cellAt takes the column, then the row; column 17 of row 3 is where cleanRows puts the exit.
  EXPECT_EQ(check.model->grid.cellAt(17, 3), "a");
}

struct QuietCase {
  const char* what;
  std::string bytes;
};

// Lets gtest name each parameter by its description instead of printing the level bytes.
void PrintTo(const QuietCase& c, std::ostream* out) {
  *out << c.what;
}

class QuietLevelTest : public testing::TestWithParam<QuietCase> {};

// What the game takes in its stride must not be reported.
TEST_P(QuietLevelTest, GivesNoFindings) {
  const LevelCheck check = checkLevelBytes(GetParam().bytes, {});
  EXPECT_TRUE(check.findings.empty()) << describe(check.findings);
  EXPECT_TRUE(check.model.has_value());
}

// In the corner case the exit is at column 27 of row 2, with walls to its left and right and above
// and below it. It is reached only by the diagonal step from column 26 of row 1, between the walls
// at column 27 of row 1 and column 26 of row 2. In the monster case, monster 1 at column 12 of row
// 2 is walled in on all sides except up and to the right.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuietLevelTest,
    testing::Values(QuietCase{"lines ended by a carriage return alone",
                              replaced(levelFile("", kParameters, cleanRows()), "\r\n", "\r")},
                    QuietCase{"NUL bytes, which the line reader drops",
                              withParameters({std::string("5\0", 2),
                                              std::string("\0"
                                                          "9",
                                                          2),
                                              "0", "0", "0", "0"})},
                    QuietCase{"no line end after a last row that is not empty",
                              [] {
                                // Fills all 21 rows, so row 21 is the last, non-empty line of the
                                // file.
                                std::vector<std::string> rows = cleanRows();
                                rows.resize(21);
                                rows[20] = padded("ff");
                                const std::string text = levelFile("", kParameters, rows);
                                // Drops the last two bytes, the CR LF after row 21, so the file
                                // ends without a line end.
                                return text.substr(0, text.size() - 2);
                              }()},
                    QuietCase{"an exit reached only between two walls that meet at a corner",
                              levelFile("", kParameters,
                                        {placed({{1, "p q   s"}, {27, "ff"}}),
                                         placed({{6, "1"}, {26, "faf"}}), placed({{26, "fff"}})})},
                    QuietCase{"a monster whose only way out is its chase step up and to the right",
                              levelFile("", kParameters,
                                        {placed({{1, "p q   s"}, {11, "ff"}, {16, "a"}}),
                                         placed({{11, "f1f"}}), placed({{11, "fff"}})})},
                    QuietCase{"blank lines after line 28",
                              levelFile("", kParameters, cleanRows()) + "\r\n  \r\n"}));

// A case passes when at least one finding matches its line, its severity and its message text;
// context is empty unless a case sets it.
struct FindingCase {
  const char* what;
  std::string bytes;
  int line;
  Severity severity;
  const char* text;
  LevelContext context = {};
};

void PrintTo(const FindingCase& c, std::ostream* out) {
  *out << c.what;
}

class LevelFindingTest : public testing::TestWithParam<FindingCase> {};

TEST_P(LevelFindingTest, ReportsAtItsLine) {
  const FindingCase& c = GetParam();
  const LevelCheck check = checkLevelBytes(c.bytes, c.context);
  const bool found =
      std::any_of(check.findings.begin(), check.findings.end(), [&](const Finding& f) {
        return f.line == c.line && f.severity == c.severity &&
               f.message.find(c.text) != std::string::npos;
      });
  EXPECT_TRUE(found) << c.what << "\n" << describe(check.findings);
}

// Marks one figure as placed by lvl01.dat. The expected messages show that index 0 is player 1 and
// index 3 is monster 2.
LevelContext placedBefore(int figure) {
  LevelContext context;
  context.placedBy[static_cast<std::size_t>(figure)] = "lvl01.dat";
  return context;
}

std::string firstLines(const std::string& text, int count) {
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) at = text.find("\r\n", at) + 2;
  return text.substr(0, at);
}

const std::string kClean = levelFile("", kParameters, cleanRows());

INSTANTIATE_TEST_SUITE_P(
    FileShape, LevelFindingTest,
    testing::Values(FindingCase{"27 lines", firstLines(kClean, 27), 0, Severity::Error,
                                "run-time error 62"},
                    FindingCase{"line feeds alone", replaced(kClean, "\r\n", "\n"), 0,
                                Severity::Error, "line feed alone"},
                    FindingCase{"a line over the text limit", withRow(3, std::string(40000, 'f')),
                                10, Severity::Error, "run-time error 5"},
                    FindingCase{"a stray line feed", withRow(2, "ff\nff"), 9, Severity::Warning,
                                "line feed without a carriage return"},
                    FindingCase{"text after line 28", kClean + "fffff\r\n", 29, Severity::Warning,
                                "never read"}));

INSTANTIATE_TEST_SUITE_P(
    Parameters, LevelFindingTest,
    testing::Values(
        FindingCase{"not a number, monster in play",
                    withParameters({"5", "fast", "0", "0", "0", "0"}), 3, Severity::Error,
                    "'fast' is not a number; the game reads 0"},
        FindingCase{"empty, monster in play", withParameters({"", "9", "0", "0", "0", "0"}), 2,
                    Severity::Error, "is empty"},
        FindingCase{"not a number, monster absent", withParameters({"5", "9", "x", "0", "0", "0"}),
                    4, Severity::Warning, "not a number"},
        FindingCase{"not a number, monster carried over",
                    withParameters({"5", "9", "x", "0", "0", "0"}), 4, Severity::Error,
                    "not a number", placedBefore(3)},
        FindingCase{"text after the number", withParameters({"5 steps", "9", "0", "0", "0", "0"}),
                    2, Severity::Warning, "read only as far as its number 5"},
        FindingCase{"not whole", withParameters({"5", "2.5", "0", "0", "0", "0"}), 3,
                    Severity::Warning, "2.5 is rounded to 2"},
        FindingCase{"beyond 16 bits", withParameters({"5", "40000", "0", "0", "0", "0"}), 3,
                    Severity::Error, "outside the 16-bit range"},
        FindingCase{"direction range 4", withParameters({"4", "9", "0", "0", "0", "0"}), 2,
                    Severity::Warning, "never draws the step up"},
        FindingCase{"negative direction range", withParameters({"-2", "9", "0", "0", "0", "0"}), 2,
                    Severity::Warning, "never moves"}));

INSTANTIATE_TEST_SUITE_P(
    Rows, LevelFindingTest,
    testing::Values(FindingCase{"row over 29 characters", withRow(2, std::string(35, ' ')), 9,
                                Severity::Warning, "only the first 29"},
                    FindingCase{"short row", withRow(2, "  ff"), 9, Severity::Warning,
                                "repeats its last character 'f' (walls)"},
                    FindingCase{"upper-case F", withRow(2, padded("F  F")), 9, Severity::Warning,
                                "upper-case 'F' in columns 1 and 4 is floor, not a wall"},
                    FindingCase{"upper-case S", withRow(2, padded("   S")), 9, Severity::Warning,
                                "upper-case 'S' in column 4 is floor, not a bonus item"}));

INSTANTIATE_TEST_SUITE_P(
    Markers, LevelFindingTest,
    testing::Values(
        FindingCase{"repeated p in one column", withRow(5, padded("p")), 8, Severity::Warning,
                    "'p' in column 1 is drawn but ignored: player 1 starts at the last one in "
                    "the game's scan order (column by column, top down), column 1, row 5"},
        // Column 2 is scanned before column 3, so the p higher up in column 3 wins.
        FindingCase{"repeated p in two columns",
                    levelFile("", kParameters,
                              {placed({{3, "p q s"}}), "", placed({{6, "1"}, {17, "a"}}), "",
                               placed({{2, "p"}})}),
                    12, Severity::Warning,
                    "'p' in column 2 is drawn but ignored: player 1 starts "
                    "at the last one in the game's scan order (column by column, top down), "
                    "column 3, row 1"},
        FindingCase{"no p in the first level", withRow(1, padded("  q   s")), 0, Severity::Error,
                    "player 1 stands outside the maze at (0, 0)"},
        FindingCase{"no p, and a wall at column 1, row 1", withRow(1, padded("f q   s")), 0,
                    Severity::Error, "player 1 never enters the maze"},
        FindingCase{"no q in the first level", withRow(1, padded("p     s")), 0, Severity::Error,
                    "the monsters chase only player 1"},
        FindingCase{"no p in a later level", withRow(1, padded("  q   s")), 0, Severity::Warning,
                    "player 1 starts where it stood when the previous level ended",
                    placedBefore(0)},
        FindingCase{"monster 2 carried over", kClean, 0, Severity::Warning,
                    "monster 2 of lvl01.dat stays in play", placedBefore(3)}));

// In the case with one exit behind another, the exits are at columns 26 and 28 of row 1 with walls
// below them in row 2, so column 28 can only be reached past the exit at column 26. The boxed
// monster sits at column 12 of row 2, with walls on seven sides and an exit on the eighth that it
// cannot take either.
INSTANTIATE_TEST_SUITE_P(
    Routes, LevelFindingTest,
    testing::Values(
        FindingCase{"no exit", withRow(3, padded("     1")), 0, Severity::Error, "no exit"},
        FindingCase{"exit walled in",
                    levelFile("", kParameters,
                              {placed({{1, "p q   s"}, {20, "fff"}}),
                               placed({{6, "1"}, {20, "faf"}}), placed({{20, "fff"}})}),
                    0, Severity::Error, "neither player can reach an exit"},
        FindingCase{"player 2 walled in",
                    levelFile("", kParameters,
                              {placed({{1, "p"}, {4, "fff"}, {10, "s"}}),
                               placed({{4, "fqf"}, {11, "1"}}), placed({{4, "fff"}, {13, "a"}})}),
                    0, Severity::Warning, "player 2 cannot reach an exit; only player 1"},
        // A player that enters an exit ends the level: the exit behind it is out of reach.
        FindingCase{
            "exit only behind another exit",
            levelFile("", kParameters,
                      {placed({{1, "p q   s"}, {26, "a a"}}), placed({{6, "1"}, {26, "ffff"}})}),
            8, Severity::Warning, "the exit in column 28 cannot be reached"},
        FindingCase{"bonus walled in",
                    levelFile("", kParameters,
                              {placed({{1, "p q"}, {14, "fff"}}), placed({{6, "1"}, {14, "fsf"}}),
                               placed({{14, "fff"}, {20, "a"}})}),
                    9, Severity::Warning, "the bonus item in column 15 cannot be reached"},
        FindingCase{"monster boxed in by walls and an exit",
                    levelFile("", kParameters,
                              {placed({{1, "p q   s"}, {11, "fff"}}), placed({{11, "f1a"}}),
                               placed({{11, "fff"}})}),
                    9, Severity::Warning, "monster 1 in column 12 can never move"}));

// Feeds prefixes of a fixed sequence of varied bytes, from empty up to 5000 bytes; each must yield
// findings instead of an exception.
TEST(CheckLevel, AnyBytesGiveFindingsAndNoException) {
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>((i * 7919) % 256));
  for (std::size_t length : {0UL, 1UL, 100UL, 1000UL, 5000UL}) {
    EXPECT_NO_THROW({
      const LevelCheck check = checkLevelBytes(bytes.substr(0, length), {});
      EXPECT_FALSE(check.findings.empty());
    });
  }
}

}  // namespace
}  // namespace duomaze
