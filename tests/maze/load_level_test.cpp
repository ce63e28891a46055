/*
 * Writes each level's bytes to a temporary folder and runs loadLevel on it, through Services built
 * over a headless host. The tests check the grid cells, the next level's name and the monster
 * parameters. They also check the RuntimeError codes for misshapen files, a missing file, and how
 * MazeGrid rounds lookups. The fixture keeps its grid, name and parameters between loads, so one
 * test can load twice and see the second load replace the first.
 */
#include <gtest/gtest.h>

#include "hosts/headless/HeadlessHost.h"
#include "maze/LoadLevel.h"
#include "screen/RuntimeError.h"
#include "support/Levels.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::levelFile;
using testing_support::TempFolder;

// Members are public so the tests read the results straight after load().
class LoadLevelTest : public testing::Test {
 protected:
  // Loads the bytes as "level.dat"; returns the error code, 0 when it loaded.
  int load(const std::string& bytes) {
    // Each call overwrites the same file, so a second load sees only the new bytes.
    folder_.write("level.dat", bytes);
    // loadLevel replaces the name with the next level's name read from the file, so it must be
    // reset before every load.
    name = "level.dat";
    try {
      loadLevel(services_, grid, name, parameters);
    } catch (const RuntimeError& error) {
      return error.code();
    }
    // Checked only after a successful load: the file opened as number 1 must have been closed
    // again.
    EXPECT_FALSE(services_.files.isOpen(1));
    return 0;
  }

  TempFolder folder_;
  HeadlessHost host_;
  // Declared after folder_ and host_ because it is built from both, and members are initialised in
  // declaration order.
  Services services_{host_, folder_.path()};

 public:
  MazeGrid grid;
  std::string name;
  MonsterParameterSet parameters{};
};

TEST_F(LoadLevelTest, ReadsNameParametersAndRows) {
  ASSERT_EQ(load(levelFile(" next.dat ", {"5", " 5", "2.5", "3.5", "-1", "abc"},
                           {"f", "", "f  a", std::string(40, 'q') + "x", "FAPS"})),
            0);
  EXPECT_EQ(name, " next.dat ");
  // The text parameters become whole numbers with halves rounded to even: "2.5" gives 2 and "3.5"
  // gives 4. The spaced " 5" reads as 5, and "abc" reads as 0.
  const MonsterParameterSet expected{{{5, 5}, {2, 4}, {-1, 0}}};
  EXPECT_EQ(parameters, expected);
  for (int column = 1; column <= 29; ++column) {
    EXPECT_EQ(grid.cellAt(column, 1), "f");
    EXPECT_EQ(grid.cellAt(column, 2), "");
    // The last character of a line fills the rest of its row: "f  a" gives "f" in column 1, spaces
    // in columns 2 and 3, and "a" from column 4 to 29.
    EXPECT_EQ(grid.cellAt(column, 3), column == 1 ? "f" : column < 4 ? " " : "a");
    EXPECT_EQ(grid.cellAt(column, 4), "q");  // characters after the 29th are never used
  }
  EXPECT_EQ(grid.cellAt(1, 5), "F");  // upper case is kept as it is: floor, not a wall
  EXPECT_EQ(grid.cellAt(29, 5), "S");
  // Cells outside columns 1 to 29 and rows 1 to 21 read as empty.
  EXPECT_EQ(grid.cellAt(0, 0), "");
  EXPECT_EQ(grid.cellAt(30, 5), "");
  EXPECT_EQ(grid.cellAt(5, 22), "");
}

TEST_F(LoadLevelTest, EveryLoadOverwritesTheWholeField) {
  ASSERT_EQ(load(levelFile("", {}, {"s", "p"})), 0);
  ASSERT_EQ(load(levelFile("", {}, {"", "f"})), 0);
  // Row 1 held "s" in every column after the first load; the empty line must clear it.
  EXPECT_EQ(grid.cellAt(7, 1), "");
  EXPECT_EQ(grid.cellAt(7, 2), "f");
}

struct ShapeCase {
  const char* what;
  std::string bytes;
  // 0 means the file is expected to load.
  int errorCode;
};

class LevelShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(LevelShapeTest, LoadsOrStopsWithItsRunTimeError) {
  TempFolder folder;
  folder.write("level.dat", GetParam().bytes);
  HeadlessHost host;
  Services services(host, folder.path());
  MazeGrid grid;
  std::string name = "level.dat";
  MonsterParameterSet parameters{};
  int code = 0;
  try {
    loadLevel(services, grid, name, parameters);
  } catch (const RuntimeError& error) {
    code = error.code();
  }
  EXPECT_EQ(code, GetParam().errorCode) << GetParam().what;
}

// Drops the last two bytes, the closing "\r\n"; the text must end with one.
std::string withoutFinalLineEnd(std::string text) {
  text.resize(text.size() - 2);
  return text;
}

// Leaves only line feeds, which the loader does not take as line ends.
std::string lfOnly(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != '\r') out.push_back(c);
  }
  return out;
}

// Cuts the text after the given count of "\r\n" line ends; the text must hold at least that many.
std::string firstLines(const std::string& text, int lines) {
  std::size_t at = 0;
  for (int i = 0; i < lines; ++i) at = text.find("\r\n", at) + 2;
  return text.substr(0, at);
}

std::vector<std::string> rowsEndingInExits() {
  std::vector<std::string> rows(21);
  rows[0] = "p  q";
  rows[20] = "a";  // the last line must hold something for a missing line end to matter
  return rows;
}

const std::string kLevel = levelFile("", {"1", "2"}, rowsEndingInExits());

// Without its final line end the file still loads, since the last line holds "a". A last line that
// is empty and lacks its line end reads past the end.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LevelShapeTest,
    testing::Values(ShapeCase{"28 lines", kLevel, 0},
                    ShapeCase{"no final line end", withoutFinalLineEnd(kLevel), 0},
                    ShapeCase{"27 lines", firstLines(kLevel, 27), kInputPastEndOfFile},
                    ShapeCase{"line feeds only", lfOnly(kLevel), kInputPastEndOfFile},
                    ShapeCase{"empty file", "", kInputPastEndOfFile},
                    ShapeCase{"empty last line without its line end",
                              withoutFinalLineEnd(levelFile("", {}, {"p"})), kInputPastEndOfFile},
                    ShapeCase{"lines after 28 are ignored", kLevel + "garbage\r\n\x01\x02", 0}));

TEST(LoadLevel, MissingFileIsError53) {
  TempFolder folder;
  HeadlessHost host;
  Services services(host, folder.path());
  MazeGrid grid;
  std::string name = "lvl01.dat";
  MonsterParameterSet parameters{};
  try {
    loadLevel(services, grid, name, parameters);
    FAIL() << "loaded a missing file";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.code(), kFileNotFound);
  }
}

// Float coordinates round half to even: 2.5 and 1.5 both become 2, 2.4 becomes 2, and 3.5 becomes
// 4, which misses the one set cell.
TEST(MazeGrid, LookupsRoundHalvesToEven) {
  MazeGrid grid;
  grid.setCell(2, 2, "f");
  EXPECT_EQ(grid.at(2.5F, 2.0F), "f");
  EXPECT_EQ(grid.at(1.5F, 2.4F), "f");
  EXPECT_EQ(grid.at(3.5F, 2.0F), "");
  EXPECT_EQ(grid.at(0.0F, 0.0F), "");
}

}  // namespace
}  // namespace duomaze
