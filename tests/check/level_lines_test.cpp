/*
 * Tests readLevelLines, the checker's line reader, against the game's own loadLevel. On random
 * bytes both must stop with the same run-time error code. When neither stops, they must give,
 * through modelLevel, the same next-level name, parameters and grid. A second test pins down the
 * length limit of one line.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "check/LevelLines.h"
#include "check/LevelModel.h"
#include "hosts/headless/HeadlessHost.h"
#include "maze/LoadLevel.h"
#include "screen/RuntimeError.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::TempFolder;

LevelLines linesOf(const std::string& bytes) {
  std::istringstream in(bytes);
  return readLevelLines(in);
}

// The checker reads a level as the game does: for any bytes, both stop with the same
// run-time error, or both end with the same next-level name, parameters and grid.
TEST(LevelLines, AgreeWithTheGamesLevelReader) {
  // The characters that matter to the reader and the grid; CR, LF and NUL each appear twice, so
  // they are drawn more often.
  const std::string alphabet = std::string("\r\r\n\n\0 fapqs123FA5.-x\0", 21);
  // The fixed seed makes every run draw the same 300 files, so a failing trial number can be
  // replayed.
  std::mt19937 random(20240611);
  TempFolder folder;
  HeadlessHost host;
  Services services(host, folder.path());
  for (int trial = 0; trial < 300; ++trial) {
    std::string bytes;
    const auto length = std::uniform_int_distribution<int>(0, 400)(random);
    for (int i = 0; i < length; ++i) {
      bytes.push_back(
          alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)]);
    }
    folder.write("level.dat", bytes);
    MazeGrid grid;
    MonsterParameterSet parameters{};
    std::string name = "level.dat";
    int gameStop = 0;
    try {
      loadLevel(services, grid, name, parameters);
    } catch (const RuntimeError& error) {
      gameStop = error.code();
      // Closes what the failed load left open before the next trial rewrites level.dat.
      services.files.closeAll();
    }
    const LevelLines read = linesOf(bytes);
    ASSERT_EQ(read.stopCode, gameStop) << "trial " << trial;
    if (gameStop != 0) {
      continue;
    }
    const LevelModel model = modelLevel(read.lines);
    EXPECT_EQ(model.nextLevelName, name);
    EXPECT_EQ(model.parameters, parameters);
    for (int column = 0; column < MazeGrid::kSize; ++column) {
      for (int row = 0; row < MazeGrid::kSize; ++row) {
        ASSERT_EQ(model.grid.cellAt(column, row), grid.cellAt(column, row))
            << "trial " << trial << " cell " << column << "," << row;
      }
    }
  }
}

TEST(LevelLines, StopsAtTheTextLimitOnlyWithinTheLinesRead) {
  const std::string limit(32767, 'f');
  // One line end followed by 54 blanks leaves too few lines, so the reader runs past the end of
  // the file.
  EXPECT_EQ(linesOf(limit + "\r\n" + std::string(std::size_t{27} * 2, ' ')).stopCode,
            kInputPastEndOfFile);
  std::string file;
  for (int i = 0; i < 28; ++i) file += "\r\n";
  // A first line of exactly 32767 characters is still read.
  EXPECT_EQ(linesOf(limit + file).stopCode, 0);
  // One character more, 32768, is over the limit.
  EXPECT_EQ(linesOf(limit + "f" + file).stopCode, kIllegalFunctionCall);
  EXPECT_EQ(linesOf(file + limit + "ff").stopCode, 0);  // after line 28: never read
  EXPECT_TRUE(linesOf(file + limit + "ff").textAfterLastLine);
}

}  // namespace
}  // namespace duomaze
