/*
 * Turns the command line into a ParsedCheckCommandLine with CLI11. The positional level path and
 * the --playtest count go into a CheckOptions, which keeps its defaults for arguments left out. A
 * help request fills only helpText, a parse error fills only error, and a successful parse fills
 * only options, so the caller can tell the three outcomes apart by which field is set.
 */
#include "check/CheckCommandLine.h"

#include <CLI/CLI.hpp>

namespace duomaze {

namespace {

constexpr const char* kFormatHelp = R"(
A level file has 28 lines, each ended by CR LF:
  line 1      the next level's file name; empty for the last level
  lines 2-7   direction range and chase range of monster 1, then of monsters 2 and 3
              (whole numbers; a direction range of 5 lets a monster step in all four
              directions, more makes it pause; it chases on about one step in chase range)
  lines 8-28  the maze rows, top first, 29 characters each: f wall, a exit, s bonus item,
              p player 1, q player 2, 1 2 3 monsters; anything else is floor
Findings are errors (the game stops, or the level cannot be won) or warnings (the level
plays differently from what its text suggests). Exit status: 0 without errors, 1 with
errors, 2 for unusable arguments.)";

}  // namespace

ParsedCheckCommandLine parseCheckCommandLine(int argc, const char* const* argv) {
  CLI::App app{"Checks a duomaze level file and the levels it leads to."};
  app.name("duomaze-check");
  app.footer(kFormatHelp);
  CheckOptions options;
  app.add_option("level", options.level, "the first level file (default lvl01.dat)");
  // CLI::PositiveNumber rejects 0 and negative counts, so an explicit --playtest asks for at least
  // one game, and leaving it out keeps the default 0.
  app.add_option("--playtest", options.playtestGames,
                 "play every level of the chain N times with two scripted players")
      ->check(CLI::PositiveNumber);

  ParsedCheckCommandLine parsed;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    parsed.helpText = app.help();
    return parsed;
  } catch (const CLI::ParseError& error) {
    parsed.error = error.what();
    return parsed;
  }
  parsed.options = options;
  return parsed;
}

}  // namespace duomaze
