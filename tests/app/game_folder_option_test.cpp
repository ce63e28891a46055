#include <gtest/gtest.h>

#include "CommandLine.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

ParsedAppCommandLine parse(std::vector<std::string> words) {
  words.insert(words.begin(), "duomaze");
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  return parseAppCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(GameFolderOption, HelpTellsTheOrderAndTheFoldersLookedIn) {
  const std::string help = parse({"--help"}).printText;
  EXPECT_NE(help.find("holds lvl01.dat"), std::string::npos) << help;
  EXPECT_NE(help.find("(the current folder)"), std::string::npos) << help;
  EXPECT_NE(help.find("/share/games/duomaze (installed)"), std::string::npos) << help;
}

TEST(GameFolderOption, AGivenFolderIsTheGameFolderAndAMissingOneIsRefused) {
  testing_support::TempFolder scratch;
  const ParsedAppCommandLine given = parse({"--dir", scratch.path().string()});
  ASSERT_TRUE(given.options) << given.error;
  EXPECT_EQ(chooseGameFolder(*given.options), scratch.path());

  const ParsedAppCommandLine missing = parse({"--dir", (scratch.path() / "gone").string()});
  EXPECT_FALSE(missing.options);
  EXPECT_NE(missing.error.find("--dir"), std::string::npos) << missing.error;
}

}  // namespace
}  // namespace duomaze
