/*
 * Checks the game folder option of the app's command line: --help must name the file a game folder
 * holds and the folders searched, and --dir must become the folder chooseGameFolder returns when
 * that folder exists. A --dir folder that does not exist makes parsing fail with an error naming
 * --dir.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "support/AppCommandLine.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::parseApp;

TEST(GameFolderOption, HelpTellsTheOrderAndTheFoldersLookedIn) {
  const std::string help = parseApp({"--help"}).printText;
  EXPECT_NE(help.find("holds lvl01.dat"), std::string::npos) << help;
  EXPECT_NE(help.find("(the current folder)"), std::string::npos) << help;
  EXPECT_NE(help.find("/share/games/duomaze (installed)"), std::string::npos) << help;
}

TEST(GameFolderOption, AGivenFolderIsTheGameFolderAndAMissingOneIsRefused) {
  testing_support::TempFolder scratch;
  const ParsedAppCommandLine given = parseApp({"--dir", scratch.path().string()});
  ASSERT_TRUE(given.options) << given.error;
  EXPECT_EQ(chooseGameFolder(*given.options), scratch.path());

  // The path under the scratch folder is never created, so --dir names a folder that does not
  // exist.
  const ParsedAppCommandLine missing = parseApp({"--dir", (scratch.path() / "gone").string()});
  EXPECT_FALSE(missing.options);
  EXPECT_NE(missing.error.find("--dir"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace duomaze
