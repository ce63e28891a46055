// duomaze-check: reports what makes a level file fail or play differently from what its
// text suggests, for the file and every level it leads to; with --playtest, how often two
// scripted players win each level. Exit status 0 without errors, 1 with errors, 2 for
// arguments it cannot use.
#include <iostream>

#include "check/CheckChain.h"
#include "check/CheckCommandLine.h"
#include "check/Playtest.h"

namespace {

constexpr int kErrorsFound = 1;
constexpr int kUnusableArguments = 2;
// The report could not be written completely.
constexpr int kOutputLost = 4;

}  // namespace

int main(int argc, char** argv) {
  using namespace duomaze;
  const ParsedCheckCommandLine parsed = parseCheckCommandLine(argc, argv);
  if (!parsed.helpText.empty()) {
    std::cout << parsed.helpText;
    return 0;
  }
  if (!parsed.options) {
    std::cerr << "duomaze-check: " << parsed.error << '\n';
    return kUnusableArguments;
  }
  const CheckOptions& options = *parsed.options;

  const ChainCheck chain = checkChain(options.level);
  std::cout << formatFindings(chain);

  if (options.playtestGames > 0) {
    PlaytestOptions playtest;
    playtest.games = options.playtestGames;
    std::vector<PlaytestRow> rows;
    for (const CheckedLevel& level : chain.levels) {
      if (level.model) {
        rows.push_back({level.displayName, playtestLevel(level.path, playtest)});
      }
    }
    std::cout << '\n' << formatPlaytestTable(rows);
  }
  // A report that did not reach its file (a full disk, a closed pipe) must not pass for a clean
  // level.
  if (!std::cout.flush()) {
    std::cerr << "duomaze-check: standard output could not be written\n";
    return kOutputLost;
  }
  return errorCount(chain) > 0 ? kErrorsFound : 0;
}
