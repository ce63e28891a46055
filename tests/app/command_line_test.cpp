/*
 * Tests the application's command-line parsing through testing_support::parseApp. The first group
 * covers the defaults with no words, every option at once, --help and --version printing text
 * instead of options, what the help says about the keys, and the one-line errors that name the
 * unusable option. The second group covers the online seat options, whose expected messages are
 * those of parseSeatRequest and parseServerUrl: server URLs, room codes in several forms, and each
 * way the options can fail to fit together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "support/AppCommandLine.h"

namespace duomaze {
namespace {

using testing_support::parseApp;

TEST(CommandLine, WithoutOptionsTheConsoleIsInTheWindowAndTheGameRunsHere) {
  const ParsedAppCommandLine parsed = parseApp({});
  ASSERT_TRUE(parsed.options);
  EXPECT_TRUE(parsed.options->consoleInWindow);
  EXPECT_FALSE(parsed.options->speed);
  EXPECT_FALSE(parsed.options->exitAtOnce);
  EXPECT_EQ(parsed.options->pauseKey, "Pause");
  EXPECT_FALSE(parsed.options->integerScale);
  EXPECT_FALSE(parsed.options->level);
  EXPECT_FALSE(parsed.options->terminal);
  // With no --dir, the game folder is the current one.
  EXPECT_EQ(chooseGameFolder(*parsed.options), ".");
}

TEST(CommandLine, TakesEveryOption) {
  // The speed text holds letters and a backslash and is expected back unchanged, so speed is kept
  // as text here.
  const ParsedAppCommandLine parsed =
      parseApp({"--speed", "12abc\\n5", "--dir", "/", "--fullscreen", "--exit-at-once", "--console",
                "terminal", "--record", "r.keys", "--trace", "t.jsonl", "--level", "lvl03.dat",
                "--pause-key", "p", "--integer-scale", "--terminal"});
  ASSERT_TRUE(parsed.options) << parsed.error;
  const AppOptions& options = *parsed.options;
  EXPECT_EQ(options.speed, std::optional<std::string>("12abc\\n5"));
  // "/" exists, so --dir accepts it; a missing folder is an error in the cases below.
  EXPECT_EQ(chooseGameFolder(options), "/");
  EXPECT_TRUE(options.fullScreen);
  EXPECT_TRUE(options.exitAtOnce);
  // --console terminal turns off the console in the window.
  EXPECT_FALSE(options.consoleInWindow);
  EXPECT_EQ(options.record, std::filesystem::path("r.keys"));
  EXPECT_EQ(options.trace, std::filesystem::path("t.jsonl"));
  EXPECT_EQ(options.pauseKey, "p");
  EXPECT_TRUE(options.integerScale);
  EXPECT_EQ(options.level, std::optional<std::string>("lvl03.dat"));
  EXPECT_TRUE(options.terminal);
}

TEST(CommandLine, HelpAndVersionArePrintedInsteadOfAGame) {
  // Both give no options, so no game starts, and both print text naming the program.
  for (const char* option : {"--help", "--version"}) {
    const ParsedAppCommandLine parsed = parseApp({option});
    EXPECT_FALSE(parsed.options) << option;
    EXPECT_NE(parsed.printText.find("duomaze"), std::string::npos) << option;
  }
  // Only the help is expected to list the options, such as --exit-at-once.
  EXPECT_NE(parseApp({"--help"}).printText.find("--exit-at-once"), std::string::npos);
}

TEST(CommandLine, HelpListsBothPlayersKeysAndTheWayToGiveUp) {
  const std::string help = parseApp({"--help"}).printText;
  for (const char* keys : {"player 1", "cursor keys", "7 8 9 / 4 5 6 / 1 2 3", "player 2",
                           "q w e / a s d / y x c", "Escape gives up", "keys.conf"}) {
    EXPECT_NE(help.find(keys), std::string::npos) << keys << " is missing from:\n" << help;
  }
  // The keys come after the options, so that a player who reads from the end finds them.
  EXPECT_GT(help.find("q w e"), help.find("--print-keys"));
}

TEST(CommandLine, AnUnusableOptionGivesOneLineNamingItAndPointingToHelp) {
  // Each case pairs the words with the text the error must contain: the option, or the bad value
  // itself, as with Pawse or a stray lvl01.dat. --level takes a plain file name only: a relative
  // folder, an absolute path and an empty name are all refused.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus"}, "--bogus"},
      {{"--console", "tty"}, "--console"},
      {{"--dir", "/no/such/folder"}, "--dir"},
      {{"--speed"}, "--speed"},
      {{"lvl01.dat"}, "lvl01.dat"},
      {{"--record"}, "--record"},
      {{"--pause-key", "Pawse"}, "Pawse"},
      {{"--level", "levels/lvl03.dat"}, "--level"},
      {{"--level", "/usr/share/games/duomaze/lvl03.dat"}, "--level"},
      {{"--level", ""}, "--level"},
  };
  for (const auto& [words, named] : cases) {
    const ParsedAppCommandLine parsed = parseApp(words);
    EXPECT_FALSE(parsed.options) << named;
    EXPECT_NE(parsed.error.find(named), std::string::npos) << parsed.error;
    EXPECT_NE(parsed.error.find("--help"), std::string::npos) << parsed.error;
    // No line feed at all: the error stays one line.
    EXPECT_EQ(std::count(parsed.error.begin(), parsed.error.end(), '\n'), 0) << parsed.error;
  }
}

}  // namespace
}  // namespace duomaze

namespace duomaze {
namespace {

TEST(CommandLine, OnlineSeatsTakeAServerAndCreateOrACodeInEitherForm) {
  const ParsedAppCommandLine created =
      testing_support::parseApp({"--server", "https://example.org", "--create", "--speed", "5"});
  ASSERT_TRUE(created.options) << created.error;
  ASSERT_TRUE(created.options->online);
  EXPECT_TRUE(created.options->online->create);
  EXPECT_EQ(created.options->online->server,
            (ServerUrl{.tls = true, .host = "example.org", .port = 443, .path = "/play"}));
  // The code is accepted with or without its dash and in any case, and is stored as eight capitals
  // without the dash.
  for (const char* typed : {"ABCD-EFGH", "abcdefgh", "abcd-EFGH"}) {
    const ParsedAppCommandLine joined =
        testing_support::parseApp({"--server", "ws://[::1]:7000", "--join", typed});
    ASSERT_TRUE(joined.options) << typed << ": " << joined.error;
    ASSERT_TRUE(joined.options->online);
    EXPECT_FALSE(joined.options->online->create);
    EXPECT_EQ(joined.options->online->roomCode, "ABCDEFGH") << typed;
  }
  const ParsedAppCommandLine watching =
      testing_support::parseApp({"--server", "ws://[::1]:7000", "--watch", "abcd-efgh"});
  ASSERT_TRUE(watching.options) << watching.error;
  ASSERT_TRUE(watching.options->online);
  EXPECT_TRUE(watching.options->online->watch);
  EXPECT_FALSE(watching.options->online->create);
  EXPECT_EQ(watching.options->online->roomCode, "ABCDEFGH");
  // With no --server, the options carry no online seat.
  EXPECT_FALSE(testing_support::parseApp({}).options->online);
}

TEST(CommandLine, OnlineOptionsThatDoNotFitAreOneLine) {
  // --server alone counts none of the three and --create with --join counts two; both get the same
  // message. "h:1" has no scheme, and port 0 lies outside the range. "ABCD-EFG" has only seven
  // characters, and "0BCD-EFGH" is refused even though it has eight.
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases{
      {{"--create"}, "need --server"},
      {{"--join", "ABCD-EFGH"}, "need --server"},
      {{"--server", "ws://h:1"}, "needs one of --create"},
      {{"--server", "ws://h:1", "--create", "--join", "ABCD-EFGH"}, "needs one of --create"},
      {{"--server", "h:1", "--create"}, "expected ws://"},
      {{"--server", "ws://h:0", "--create"}, "from 1 to 65535"},
      {{"--server", "ws://h:1", "--join", "ABCD-EFG"}, "a room code is 8 characters"},
      {{"--server", "ws://h:1", "--join", "0BCD-EFGH"}, "a room code is 8 characters"},
      {{"--server", "ws://h:1", "--join", "ABCD-EFGH", "--speed", "1"}, "creator types"},
      {{"--watch", "ABCD-EFGH"}, "need --server"},
      {{"--server", "ws://h:1", "--watch", "ABCD-EFGH", "--create"}, "needs one of --create"},
      {{"--server", "ws://h:1", "--watch", "ABCD-EFGH", "--join", "ABCD-EFGH"},
       "needs one of --create"},
      {{"--server", "ws://h:1", "--watch", "ABCD-EFG"}, "--watch ABCD-EFG: a room code"},
      {{"--server", "ws://h:1", "--watch", "ABCD-EFGH", "--speed", "1"}, "not the one who watches"},
      {{"--server", "ws://h:1", "--create", "--level", "lvl01.dat"}, "first level"},
  };
  for (const auto& [arguments, says] : cases) {
    const ParsedAppCommandLine parsed = testing_support::parseApp(arguments);
    EXPECT_FALSE(parsed.options) << says;
    EXPECT_NE(parsed.error.find(says), std::string::npos) << parsed.error;
    // As with the offline options, each message must be a single line.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

}  // namespace
}  // namespace duomaze
