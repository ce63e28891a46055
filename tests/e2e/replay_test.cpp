/*
 * Runs duomaze-replay through runReplay on small test level folders with a key script, and checks
 * the exit status, console text, standard error and the JSON trace records. A key script line such
 * as "3 esc" gives the key for that pass, and it shows up as the "key" of the trace record whose
 * "pass" is 3. Lines starting with "#@" carry settings such as the script version or the speed.
 * Trace records are told apart by "event": level, pass, end, error or limit. The parameterized
 * suite requires bad arguments to be refused with status 2 and a single line, before any console
 * output.
 */
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace duomaze {
namespace {

using nlohmann::json;
using testing_support::runReplay;
using testing_support::TempFolder;
using testing_support::testData;

// The C++ literal holds a backslash and an "n". The console shows that the program treats this as
// two typed entries: "12abc", which is rejected with the correction message, then "10.5". The
// record for pass 1 shows delay 10 from the accepted "10.5".
TEST(Replay, EscapeEndsTheGameLostAtTheEndOfThatPass) {
  TempFolder scratch;
  const auto run =
      runReplay(scratch, {"--dir", testData("escape"), "--speed", "12abc\\n10.5"}, "3 esc\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.console,
            "Keys left: asdw | Keys right: cursor\n"
            "Speed (10 for 386 DX, 1000000 for P4 3.2, more is slower):12abc\n"
            "Korrigieren Sie die Eingabe\n"
            "Speed (10 for 386 DX, 1000000 for P4 3.2, more is slower):10.5\n");
  // Five records: the level record at pass 0, passes 1 to 3, and the end record. So trace[3] is
  // pass 3, the one carrying the Escape.
  ASSERT_EQ(run.trace.size(), 5U);
  EXPECT_EQ(run.trace[0],
            json::parse(R"({"event":"level","pass":0,"file":"lvl01.dat","next":"",)"
                        R"("params":[0,0,0,0,0,0],"p1":[1,1],"p2":[1,3],"m1":[0,0],"m2":[0,0],)"
                        R"("m3":[0,0],"h1":0,"h2":0})"));
  EXPECT_EQ(run.trace[1]["delay"], 10);
  EXPECT_EQ(run.trace[1]["key"], "");
  EXPECT_EQ(run.trace[3]["key"], "esc");
  EXPECT_EQ(run.trace[3]["pass"], 3);
  EXPECT_EQ(run.trace[4], json::parse(R"({"event":"end","pass":3,"outcome":"lost"})"));
}

// Keys at passes 1, 2 and 3 take the chain through two levels. The second level record appears at
// index 3, between the passes, with pass 2.
TEST(Replay, WalksALevelChainToAWonGame) {
  TempFolder scratch;
  const auto run = runReplay(scratch, {"--dir", testData("chain")}, "1 6\n2 right\n3 6\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  std::vector<std::string> events;
  for (const json& record : run.trace) events.push_back(record["event"]);
  EXPECT_EQ(events, (std::vector<std::string>{"level", "pass", "pass", "level", "pass", "end"}));
  EXPECT_EQ(run.trace[2]["p1"], json::parse("[3,1]"));
  // Player 2 is not in the second level: it keeps its place; player 1 is placed afresh.
  EXPECT_EQ(run.trace[3]["pass"], 2);
  EXPECT_EQ(run.trace[3]["file"], "lvl02.dat");
  EXPECT_EQ(run.trace[3]["p1"], json::parse("[1,5]"));
  EXPECT_EQ(run.trace[3]["p2"], json::parse("[1,3]"));
  EXPECT_EQ(run.trace[5], json::parse(R"({"event":"end","pass":3,"outcome":"won"})"));
}

// No key script is given. The second record, pass 1, already shows monster 1 at [2,1] and h1 at -1
// while h2 stays 0, and the third record ends the game lost.
TEST(Replay, TheFirstMonsterContactLoses) {
  TempFolder scratch;
  const auto run = runReplay(scratch, {"--dir", testData("lost")});
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run.trace.size(), 3U);
  EXPECT_EQ(run.trace[1]["m1"], json::parse("[2,1]"));
  EXPECT_EQ(run.trace[1]["h1"], -1);
  EXPECT_EQ(run.trace[1]["h2"], 0);
  EXPECT_EQ(run.trace[2]["outcome"], "lost");
}

// The run still exits with status 0. The missing next level appears as an error record at pass 1,
// not as a failed exit.
TEST(Replay, AMissingNextLevelStopsWithError53AfterTheLevel) {
  TempFolder scratch;
  const auto run = runReplay(scratch, {"--dir", testData("broken")}, "1 6\n");
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.trace.size(), 3U);
  EXPECT_EQ(
      run.trace[2],
      json::parse(R"({"event":"error","pass":1,"code":53,"message":"Datei nicht gefunden"})"));
  EXPECT_NE(run.errors.find("Datei nicht gefunden in Zeile Keine Zeilennummer in Modul "),
            std::string::npos);
  // After the game's message, one English line names the level the chain asked for.
  const std::string folder = std::filesystem::absolute(testData("broken")).lexically_normal();
  EXPECT_NE(run.errors.find("Modul DUOMAZE  an Adresse 1A2B:0035\nduomaze: level file "
                            "\"nope.dat\" not found in " +
                            folder + "\n"),
            std::string::npos)
      << run.errors;
  // The English line goes only to standard error; the console text must not contain it.
  EXPECT_EQ(run.console.find("duomaze:"), std::string::npos) << "the screen keeps its text";
}

// The scratch folder has no level files. The error message and the key prompt therefore appear on
// the console. The literal is split after \xBC because a following "c" would otherwise be read as
// another hex digit of that escape.
TEST(Replay, AMissingFirstLevelReportsOnTheConsole) {
  TempFolder scratch;
  const auto run = runReplay(scratch, {"--dir", scratch.path().string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.console.find("\nDatei nicht gefunden in Zeile"), std::string::npos);
  EXPECT_NE(run.console.find("Beliebige Taste zum Fortsetzen dr\xC3\xBC"
                             "cken"),
            std::string::npos);
}

// Without keys the game runs until --max-passes stops it. Status 3 and a final limit record at
// pass 4 mark that stop.
TEST(Replay, StopsAtThePassLimitWithStatus3) {
  TempFolder scratch;
  const auto run = runReplay(scratch, {"--dir", testData("escape"), "--max-passes", "4"});
  EXPECT_EQ(run.status, 3);
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back(), json::parse(R"({"event":"limit","pass":4})"));
}

// An unknown "#@ duomaze-keys" version is refused before play: status 2, no trace at all, and
// exactly one newline in standard error.
TEST(Replay, RefusesAKeyScriptOfAnUnknownVersionWithOneLine) {
  TempFolder scratch;
  const auto run = runReplay(scratch, {"--dir", testData("escape")}, "#@ duomaze-keys 7\n3 esc\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.trace.empty());
  EXPECT_NE(run.errors.find("key script version \"7\""), std::string::npos) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
}

// Two runs in separate folders with the same arguments and keys must produce identical traces. The
// size check makes sure more than a level and an end record were compared.
TEST(Replay, SameScriptSameTrace) {
  TempFolder first;
  TempFolder second;
  const std::vector<std::string> arguments = {"--dir", DUOMAZE_SHIPPED_DATA_DIR, "--max-passes",
                                              "300"};
  const std::string keys = "5 8\n9 8\n20 w\n21 a\n40 up\n";
  const auto a = runReplay(first, arguments, keys);
  const auto b = runReplay(second, arguments, keys);
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_GT(a.trace.size(), 2U);
}

// The same chain is played twice: once with --dir, and once without arguments from inside the
// chain folder, passed as runReplay's last argument. Both traces must be equal.
TEST(Replay, WithoutDirPlaysTheLevelsOfTheCurrentFolder) {
  TempFolder scratch;
  const auto given = runReplay(scratch, {"--dir", testData("chain")}, "1 6\n2 right\n3 6\n");
  const auto found = runReplay(scratch, {}, "1 6\n2 right\n3 6\n", testData("chain"));
  EXPECT_EQ(found.status, 0) << found.errors;
  EXPECT_EQ(found.trace, given.trace);
  EXPECT_EQ(found.trace.back()["outcome"], "won");
}

// With "--trace -" the trace goes to standard output as one JSON object per line, and the console
// text moves to standard error. The check for a file named "-" makes sure the dash was not taken
// as a file name.
TEST(Replay, TraceToStandardOutputSendsTheConsoleToStandardError) {
  TempFolder scratch;
  const std::filesystem::path out = scratch.path() / "out.txt";
  const std::filesystem::path err = scratch.path() / "err.txt";
  const std::string command =
      testing_support::shellQuoted(DUOMAZE_REPLAY_PATH) + " --dir " +
      testing_support::shellQuoted(testData("escape")) + " --trace - --keys " +
      testing_support::shellQuoted(scratch.write("k.txt", "2 esc\n")) + " >" +
      testing_support::shellQuoted(out) + " 2>" + testing_support::shellQuoted(err) + " </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists("-"));
  std::istringstream lines(testing_support::readWholeFile(out));
  std::vector<std::string> events;
  for (std::string line; std::getline(lines, line);) {
    events.push_back(json::parse(line)["event"]);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"level", "pass", "pass", "end"}));
  // rfind with position 0 only matches at the start, so standard error must begin with the
  // console's first line.
  EXPECT_EQ(testing_support::readWholeFile(err).rfind("Keys left: asdw", 0), 0U);
}

// The "#@ speed" line is typed like --speed: "12abc" is rejected, then 7 is used. An explicit
// --speed 4 overrides it, giving delay 4.
TEST(Replay, TheKeyScriptsSpeedLineIsTypedUnlessSpeedIsGiven) {
  TempFolder scratch;
  const std::string keys = "#@ speed 12abc\\n7\n2 esc\n";
  const auto fromScript = runReplay(scratch, {"--dir", testData("escape")}, keys);
  EXPECT_NE(fromScript.console.find("Korrigieren Sie die Eingabe"), std::string::npos);
  EXPECT_EQ(fromScript.trace.at(1)["delay"], 7);
  const auto given = runReplay(scratch, {"--dir", testData("escape"), "--speed", "4"}, keys);
  EXPECT_EQ(given.trace.at(1)["delay"], 4);
}

// One refused invocation: its arguments, its key script, and the text the single error line must
// contain.
struct BadArguments {
  std::vector<std::string> arguments;
  std::string keyScript;
  std::string named;  // what the one-line message must name
};

class ReplayArgumentsTest : public testing::TestWithParam<BadArguments> {};

TEST_P(ReplayArgumentsTest, UnusableArgumentsGiveStatus2AndNameTheArgument) {
  TempFolder scratch;
  const auto run = runReplay(scratch, GetParam().arguments, GetParam().keyScript);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find(GetParam().named), std::string::npos) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
  // An empty console shows the refusal came before the game printed anything.
  EXPECT_TRUE(run.console.empty()) << "no game may start: " << run.console;
}

// The last three cases break the key script: pass 0, an unknown key name, and a line with an extra
// field. Each is expected to name --keys or the bad key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayArgumentsTest,
    testing::Values(BadArguments{{"--max-passes", "many"}, "", "--max-passes"},
                    BadArguments{{"--shot", "x.png"}, "", "--shot"},
                    BadArguments{{"--bogus"}, "", "--bogus"},
                    BadArguments{{"--dir", "/nonexistent/duomaze"}, "", "--dir"},
                    BadArguments{{"--dir", std::string(DUOMAZE_SHIPPED_DATA_DIR) + "/lvl01.dat"},
                                 "",
                                 "not a folder"},
                    BadArguments{{}, "0 esc\n", "--keys"}, BadArguments{{}, "1 nokey\n", "nokey"},
                    BadArguments{{}, "1 a b\n", "--keys"}));

}  // namespace
}  // namespace duomaze
