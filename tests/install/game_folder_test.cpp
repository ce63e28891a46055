/*
 * Tests the search for the folder that holds the game's first level. Each search case builds
 * folders under a scratch TempFolder, fills GameFolderPlaces with them and checks which source
 * findGameFolder picks and which folder it returns. The order checked is current folder, then
 * beside the program, then installed, with the current folder as fallback marked NoneFound. A
 * requested folder is taken ahead of that order even without levels, and when it is missing or a
 * file it is a one-line error. Other tests check the standard places derived from the running
 * program and the order of the help text.
 */
#include <gtest/gtest.h>

#include <map>

#include "install/GameFolder.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Four folders in one scratch folder, each given the files a case names.
struct Layout {
  // Entries ending in '/' become folders; others become files holding "level".
  std::vector<std::string> current;
  std::vector<std::string> besideProgram;
  std::vector<std::string> installed;
};

struct SearchCase {
  std::string name;
  Layout layout;
  GameFolderSource expected;
};

class GameFolderSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(GameFolderSearchTest, TakesTheFirstFolderThatHoldsTheFirstLevel) {
  TempFolder scratch;
  const auto fill = [&](const std::string& folder, const std::vector<std::string>& entries) {
    fs::create_directories(scratch.path() / folder);
    for (const std::string& entry : entries) {
      if (entry.ends_with('/')) {
        fs::create_directories(scratch.path() / folder / entry);
      } else {
        scratch.write(folder + "/" + entry, "level");
      }
    }
    return scratch.path() / folder;
  };
  const Layout& layout = GetParam().layout;
  GameFolderPlaces places;
  places.current = fill("here", layout.current);
  places.besideProgram = fill("relocated", layout.besideProgram);
  places.installed = fill("prefix", layout.installed);

  const GameFolderResult result = findGameFolder(places);

  // On failure, the error text is printed to explain why no folder was chosen.
  ASSERT_TRUE(result.choice) << result.error;
  EXPECT_EQ(result.choice->source, GetParam().expected);
  // NoneFound maps to the current folder because that is where the fallback points.
  const std::map<GameFolderSource, fs::path> folders{
      {GameFolderSource::Current, places.current},
      {GameFolderSource::NoneFound, places.current},
      {GameFolderSource::BesideProgram, *places.besideProgram},
      {GameFolderSource::Installed, places.installed}};
  EXPECT_EQ(result.choice->folder, folders.at(GetParam().expected));
}

// The case rule accepts LVL01.DAT when it is the only spelling; two spellings in one folder, or a
// folder named lvl01.dat, make the search move on to the next place.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameFolderSearchTest,
    testing::Values(
        SearchCase{"CurrentBeforeInstalled",
                   {{"lvl01.dat"}, {"lvl01.dat"}, {"lvl01.dat"}},
                   GameFolderSource::Current},
        SearchCase{
            "CurrentByTheCaseRule", {{"LVL01.DAT"}, {}, {"lvl01.dat"}}, GameFolderSource::Current},
        SearchCase{"TwoCaseVariantsAreNoMatch",
                   {{"Lvl01.dat", "LVL01.DAT"}, {}, {"lvl01.dat"}},
                   GameFolderSource::Installed},
        SearchCase{"AFolderNamedLikeTheLevelIsNoMatch",
                   {{"lvl01.dat/"}, {}, {"lvl01.dat"}},
                   GameFolderSource::Installed},
        SearchCase{"OtherLevelsAreNoMatch",
                   {{"lvl02.dat"}, {"lvl01.dat"}, {}},
                   GameFolderSource::BesideProgram},
        SearchCase{"BesideTheProgramBeforeConfigured",
                   {{}, {"lvl01.dat"}, {"lvl01.dat"}},
                   GameFolderSource::BesideProgram},
        SearchCase{"ConfiguredInstall", {{}, {}, {"lvl01.dat"}}, GameFolderSource::Installed},
        SearchCase{
            "NothingFoundFallsBackToTheCurrentFolder", {{}, {}, {}}, GameFolderSource::NoneFound}),
    [](const testing::TestParamInfo<SearchCase>& param) { return param.param.name; });

TEST(GameFolder, ARequestedFolderIsTakenEvenWithoutLevels) {
  TempFolder scratch;
  GameFolderPlaces places;
  places.requested = scratch.path();
  places.current = scratch.path();
  const GameFolderResult result = findGameFolder(places);
  ASSERT_TRUE(result.choice);
  EXPECT_EQ(result.choice->source, GameFolderSource::Requested);
  EXPECT_EQ(result.choice->folder, scratch.path());
}

TEST(GameFolder, ARequestedFolderThatIsMissingOrAFileIsAnError) {
  TempFolder scratch;
  for (const auto& [requested, reason] :
       {std::pair{scratch.path() / "missing", "no such folder"},
        std::pair{scratch.write("lvl01.dat", "level"), "not a folder"}}) {
    GameFolderPlaces places;
    places.requested = requested;
    // The current folder holds lvl01.dat, so a search would find it, yet the bad request must
    // still be an error.
    places.current = scratch.path();  // holds lvl01.dat, yet --dir decides
    const GameFolderResult result = findGameFolder(places);
    EXPECT_FALSE(result.choice);
    EXPECT_NE(result.error.find(requested.string()), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(reason), std::string::npos) << result.error;
    // The error must be a single line naming both the requested path and the reason.
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one line: " << result.error;
  }
}

TEST(GameFolder, TheProgramsOwnPlacesPointFromGamesToShareGames) {
  // The nullopt argument means no folder was requested.
  const GameFolderPlaces places = standardGameFolderPlaces(std::nullopt);
  EXPECT_EQ(places.current, fs::path("."));
  EXPECT_TRUE(places.installed.is_absolute());
  EXPECT_TRUE(places.installed.string().ends_with("/share/games/duomaze")) << places.installed;
  ASSERT_TRUE(places.besideProgram);
  // The test program's own folder stands in for games/.
  const fs::path program = fs::read_symlink("/proc/self/exe");
  // The place beside the program is two levels above the executable plus share/games/duomaze,
  // normalized; read_symlink on /proc/self/exe gives this test binary's own path.
  EXPECT_EQ(*places.besideProgram,
            (program.parent_path().parent_path() / "share/games/duomaze").lexically_normal());
}

TEST(GameFolder, TheHelpTextNamesEveryFolderInOrder) {
  GameFolderPlaces places;
  places.besideProgram = "/opt/x/share/games/duomaze";
  places.installed = "/usr/share/games/duomaze";
  const std::string text = describeGameFolderSearch(places);
  const std::size_t dir = text.find("--dir");
  const std::size_t current = text.find("current folder");
  const std::size_t beside = text.find("/opt/x/share/games/duomaze");
  const std::size_t installed = text.find("/usr/share/games/duomaze");
  // Only installed is asserted present: if any other text were missing, npos would be largest and
  // one of the ordering checks below would fail.
  ASSERT_NE(installed, std::string::npos) << text;
  EXPECT_LT(dir, current);
  EXPECT_LT(current, beside);
  EXPECT_LT(beside, installed);
}

}  // namespace
}  // namespace duomaze
