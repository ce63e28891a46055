/*
 * End-to-end tests of how the replay tool picks its first level. writeChain puts a three-level
 * chain in a temporary game folder, runReplay plays key scripts against it, and the tests compare
 * the JSON trace records it returns. The first test plays through the chain, then starts straight
 * at its last level with --level; it expects the same placements but fresh health and an unplaced
 * player 2. The second checks which of a script's "#@ level" line and --level wins, and that each
 * gives the same trace as --level alone. The third covers a missing level file and names with a
 * folder part, which are refused before any game starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Replay.h"

namespace duomaze {
namespace {

using nlohmann::json;
using testing_support::runReplay;
using testing_support::TempFolder;

// A level file: the next level's name, six zero monster parameters, then the given rows.
std::string levelFile(const std::string& next, const std::vector<std::string>& rows) {
  // Lines end in CR LF; the first line names the level that follows, and it is empty for the last
  // level of the chain.
  std::string text = next + "\r\n";
  for (int i = 0; i < 6; ++i) {
    text += "0\r\n";
  }
  // There are always 21 rows, and rows past the given ones are empty: {"pa "} gives one row of
  // text followed by 20 empty lines.
  for (std::size_t row = 0; row < 21; ++row) {
    text += (row < rows.size() ? rows[row] : "") + "\r\n";
  }
  return text;
}

// lvl01 -> lvl02 -> lvl03. Player 1 collects a bonus in lvl01 and walks right onto each exit;
// player 2 stands only in lvl01, so through the chain it keeps that place in lvl03.
void writeChain(const TempFolder& game) {
  // A short row repeats its last character to the right: each row ends in a blank.
  game.write("lvl01.dat", levelFile("lvl02.dat", {"psa ", "", "q "}));
  game.write("lvl02.dat", levelFile("lvl03.dat", {"pa "}));
  game.write("lvl03.dat", levelFile("", {"", "", "", "p  a ", "", "   1 "}));
}

// Each line is a number and a key: three rights carry player 1 over the chain, and Escape at 4
// ends the run.
const char* const kThroughTheChain = "1 right\n2 right\n3 right\n4 esc\n";

// Returns the first level record naming file, or a null json when the trace has none; callers test
// for that with is_null.
json firstLevelRecord(const testing_support::ReplayRun& run, const std::string& file) {
  for (const json& record : run.trace) {
    if (record["event"] == "level" && record["file"] == file) {
      return record;
    }
  }
  return json{};
}

TEST(LevelOption, StartsAtTheNamedLevelFromTheFreshStateNotWhatTheChainLeaves) {
  TempFolder game;
  writeChain(game);
  TempFolder chainScratch;
  const auto chain = runReplay(chainScratch, {"--dir", game.path().string()}, kThroughTheChain);
  ASSERT_EQ(chain.status, 0) << chain.errors;
  const json reached = firstLevelRecord(chain, "lvl03.dat");
  ASSERT_FALSE(reached.is_null()) << chain.errors;
  // The bonus collected in lvl01 still shows as h1 of 1 on reaching lvl03.
  EXPECT_EQ(reached["h1"], 1);
  // p2 keeps the place lvl01 gave it, since neither later level places player 2.
  EXPECT_EQ(reached["p2"], json::parse("[1,3]"));

  TempFolder startScratch;
  const auto started =
      runReplay(startScratch, {"--dir", game.path().string(), "--level", "lvl03.dat"}, "1 esc\n");
  ASSERT_EQ(started.status, 0) << started.errors;
  ASSERT_FALSE(started.trace.empty());
  const json& first = started.trace.front();
  EXPECT_EQ(first["event"], "level");
  EXPECT_EQ(first["pass"], 0);
  // The level places player 1 and monster 1 as it does through the chain; health is fresh and
  // player 2, whom the level does not place, stands nowhere.
  json expected = reached;
  expected["pass"] = 0;
  expected["h1"] = 0;
  expected["p2"] = json::parse("[0,0]");
  EXPECT_EQ(first, expected);
  EXPECT_NE(started.console.find("Speed (10 for 386 DX"), std::string::npos)
      << "the prompt comes first, as in every run";
}

TEST(LevelOption, TheScriptsLevelLineStartsTheReplayUnlessLevelIsGiven) {
  TempFolder game;
  writeChain(game);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string script;
    const char* firstFile;
  };
  // The same two keys are used in every case, so each scripted run can be matched by a --level run
  // with identical keys.
  const std::string keys = "1 right\n2 esc\n";
  const std::vector<Case> cases = {
      {"the script's line", {}, "#@ speed 0\n#@ level lvl03.dat\n" + keys, "lvl03.dat"},
      {"the line before the speed", {}, "#@ level lvl02.dat\n#@ speed 0\n" + keys, "lvl02.dat"},
      {"--level over the line",
       {"--level", "lvl02.dat"},
       "#@ level lvl03.dat\n" + keys,
       "lvl02.dat"},
      {"--level with the chain's head",
       {"--level", "lvl01.dat"},
       "#@ level lvl03.dat\n" + keys,
       "lvl01.dat"},
      {"no line, no option", {}, keys, "lvl01.dat"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"--dir", game.path().string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    TempFolder scratch;
    const auto run = runReplay(scratch, arguments, c.script);
    ASSERT_EQ(run.status, 0) << c.what << ": " << run.errors;
    ASSERT_FALSE(run.trace.empty()) << c.what;
    // The first trace record names the level the run started at.
    EXPECT_EQ(run.trace.front()["file"], c.firstFile) << c.what;

    // The same game asked for with --level and no line gives the same trace.
    TempFolder again;
    // This run has no #@ lines, only --level with the case's expected file, so equal traces show
    // the script's lines changed nothing but the start.
    const auto direct =
        runReplay(again, {"--dir", game.path().string(), "--level", c.firstFile}, keys);
    EXPECT_EQ(direct.trace, run.trace) << c.what;
  }
}

TEST(LevelOption, AMissingLevelIsTheGamesFileNotFoundAndAFolderPartIsRefused) {
  TempFolder game;
  writeChain(game);
  TempFolder scratch;
  const auto missing =
      runReplay(scratch, {"--dir", game.path().string(), "--level", "lvl09.dat"}, "1 esc\n");
  // A missing level is not a refusal: the run ends with status 0, and its only trace entry is the
  // game's own error record, code 53.
  EXPECT_EQ(missing.status, 0);
  ASSERT_EQ(missing.trace.size(), 1U);
  EXPECT_EQ(missing.trace[0], json::parse(R"({"event":"error","pass":0,"code":53,)"
                                          R"("message":"Datei nicht gefunden"})"));
  // The console shows the game's message, and standard error adds the tool's own line naming the
  // file and folder.
  EXPECT_NE(missing.console.find("\nDatei nicht gefunden in Zeile"), std::string::npos);
  EXPECT_NE(missing.errors.find("duomaze: level file \"lvl09.dat\" not found in "),
            std::string::npos)
      << missing.errors;

  struct Refused {
    std::vector<std::string> arguments;
    std::string script;
    std::string named;
  };
  // A parent step, a subfolder, an empty name, and an absolute path in a script line; each must be
  // refused whichever way it arrives.
  const std::vector<Refused> refused = {
      {{"--level", "../lvl03.dat"}, "", "--level"},
      {{"--level", "sub/lvl03.dat"}, "", "--level"},
      {{"--level", ""}, "", "--level"},
      {{}, "#@ level /tmp/lvl03.dat\n", "#@ level"},
  };
  for (const Refused& r : refused) {
    std::vector<std::string> arguments = {"--dir", game.path().string()};
    arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
    TempFolder refusedScratch;
    const auto run = runReplay(refusedScratch, arguments, r.script);
    // A refusal is status 2 with nothing traced or shown, and the error text names the option or
    // script line that carried the name.
    EXPECT_EQ(run.status, 2) << r.named;
    EXPECT_TRUE(run.trace.empty()) << r.named;
    EXPECT_NE(run.errors.find(r.named), std::string::npos) << run.errors;
    EXPECT_EQ(run.console, "") << "no game for " << r.named;
  }
}

}  // namespace
}  // namespace duomaze
