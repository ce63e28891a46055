/*
 * Loads a level once on a short-lived headless host, places its figures and plays it only when
 * some player can reach an exit from the start. It then plays the requested number of games on a
 * second host whose key presses come from ScriptedPlayers. That host holds references to the very
 * grid and state each game overwrites, so every key is chosen from the game in progress. Each game
 * takes a copy of a saved random generator, which is then advanced, so the games meet different
 * monster steps. formatPlaytestTable turns each level's tallies into one text row.
 */
#include "check/Playtest.h"

#include <cstdio>

#include "check/CheckLevel.h"
#include "check/ScriptedPlayers.h"
#include "game/PlayPass.h"
#include "hosts/headless/HeadlessHost.h"
#include "maze/FigureStarts.h"
#include "screen/Graphics.h"
#include "screen/RuntimeError.h"

namespace duomaze {

namespace {

// Unfinished means the pass limit ran out before the game ended either way.
enum class GameEnd { Won, Lost, Unfinished };

// A host without a display whose keyboard is the scripted players: the key of a pass is chosen
// when the game polls, after the monsters have stepped, from the game as it stands then.
class PlaytestHost final : public Host {
 public:
  PlaytestHost(const ScriptedPlayers& players, const MazeGrid& grid, const GameState& state)
      : players_(players), grid_(grid), state_(state) {}

  // Each poll gets the scripted players' key for the pass that polls.
  void pumpEvents(KeySink& keys) override {
    // The pass number is what keyFor uses to decide whose turn it is.
    keys.keyPressed(players_.keyFor(grid_, state_, state_.passesPlayed));
  }

 private:
  // These are references, not copies: grid_ and state_ are the objects that playtestLevel resets
  // before each game, so all three must outlive the host.
  const ScriptedPlayers& players_;
  const MazeGrid& grid_;
  const GameState& state_;
};

// One game, in the game's own passes; the lost test comes first, as in the game. Records the
// key string of every pass when asked.
GameEnd playGame(Services& services, MazeGrid& grid, GameState& state, int passLimit, int& passes,
                 std::vector<std::string>* keys) {
  GameObserver noObserver;
  // passes counts every pass played, including the one that ends the game.
  for (passes = 1; passes <= passLimit; ++passes) {
    const bool ended = playPass(services, grid, state, noObserver);
    if (keys != nullptr) {
      keys->push_back(state.keyString);
    }
    if (ended) {
      // The game's end is judged the same way as in the game: the game is lost when any health is
      // below zero, and won otherwise.
      return anyHealthBelowZero(state) ? GameEnd::Lost : GameEnd::Won;
    }
  }
  // The loop leaves passes one past the limit (20001 for a limit of 20000), so it is set back to
  // the number of passes actually played.
  passes = passLimit;
  return GameEnd::Unfinished;
}

// True when at least one player's start cell is not a wall and lies on a route to an exit; float
// positions are cut to whole cells.
bool someoneCanFinish(const MazeGrid& grid, const LevelRoutes& routes, const GameState& start) {
  for (const CellPosition& player : start.players) {
    GridCell at{static_cast<int>(player.column), static_cast<int>(player.row)};
    if (!inField(at)) {
      at = {kFirstColumn, kFirstRow};  // the first key press brings it there
    }
    // A player that starts on a wall cannot step anywhere, so its start cell does not count.
    if (grid.cellAt(at.column, at.row) != cell::kWall && routes.toExit().reaches(at)) {
      return true;
    }
  }
  return false;
}

}  // namespace

PlaytestResult playtestLevel(const std::filesystem::path& levelFile,
                             const PlaytestOptions& options) {
  PlaytestResult result;
  // A bare file name loads from the current directory.
  const std::filesystem::path folder =
      levelFile.has_parent_path() ? levelFile.parent_path() : std::filesystem::path(".");
  MazeGrid level;
  GameState start;
  {
    // This host and its services exist only for loading and are gone before any game is played.
    HeadlessHost loader;
    Services services(loader, folder);
    try {
      std::string name = levelFile.filename().string();
      loadLevel(services, level, name, start.monsterParameters);
    } catch (const RuntimeError& error) {
      // A load failure is reported as the reason the level was not played, and no games are
      // counted.
      result.notPlayed = "the game stops with run-time error " + std::to_string(error.code());
      return result;
    }
  }
  // Figures are placed once into start; every game begins from a copy of that state.
  placeFigures(level, start.monsters, start.players);
  // Routes depend only on walls and exits, so they are worked out once for all games.
  const LevelRoutes routes(level);
  if (!someoneCanFinish(level, routes, start)) {
    result.notPlayed = "neither player can reach an exit";
    return result;
  }
  // The players keep a reference to routes, which lives until the end of this function.
  const ScriptedPlayers players(routes);

  MazeGrid grid;
  GameState state;
  PlaytestHost host(players, grid, state);
  Services services(host, folder);
  setScreenMode(services, ScreenMode::Mode640x480x16);
  // A default-constructed generator: game 0 takes it unadvanced.
  RandomGenerator history;
  for (int game = 0; game < options.games; ++game) {
    // With 7919 draws between games, game 1 starts 7919 draws further on and game 2 starts 15838
    // draws further on.
    services.random = history;
    for (int draw = 0; draw < options.drawsBetweenGames; ++draw) {
      history.nextRandom();
    }
    // Assigning rather than replacing keeps the objects that the host refers to.
    grid = level;
    state = start;
    int passes = 0;
    // Only game 0 records its keys.
    const GameEnd end = playGame(services, grid, state, options.passLimit, passes,
                                 game == 0 ? &result.firstGameKeys : nullptr);
    ++result.games;
    result.passes += passes;
    if (end == GameEnd::Won) {
      ++result.won;
      result.passesWon += passes;
      // Health is summed over won games only, so that it can be averaged over result.won later.
      result.healthWon[kPlayer1] += static_cast<double>(state.health[kPlayer1]);
      result.healthWon[kPlayer2] += static_cast<double>(state.health[kPlayer2]);
    } else if (end == GameEnd::Lost) {
      ++result.lost;
    } else {
      ++result.unfinished;
    }
  }
  return result;
}

std::string formatPlaytestTable(const std::vector<PlaytestRow>& rows) {
  // Starts at 5, the length of the "level" header, so the header column never gets narrower than
  // its title.
  std::size_t width = 5;
  for (const PlaytestRow& row : rows) {
    width = std::max(width, row.level.size());
  }
  const int levelWidth = static_cast<int>(width);
  char line[512];
  std::snprintf(line, sizeof line, "%-*s %6s %7s %8s %8s %9s %9s\n", levelWidth, "level", "games",
                "won", "passes", "won in", "health 1", "health 2");
  std::string text = line;
  for (const PlaytestRow& row : rows) {
    const PlaytestResult& r = row.result;
    // Rows with no games get their reason instead of figures, which also avoids dividing by zero.
    if (!r.notPlayed.empty() || r.games == 0) {
      std::snprintf(line, sizeof line, "%-*s  not played: %s\n", levelWidth, row.level.c_str(),
                    r.notPlayed.empty() ? "no games" : r.notPlayed.c_str());
      text += line;
      continue;
    }
    const double games = r.games;
    const double wonShare = 100.0 * r.won / games;
    const double meanPasses = static_cast<double>(r.passes) / games;
    // The won-game columns are averages over won games; with none won, they show dashes.
    if (r.won > 0) {
      const double won = r.won;
      std::snprintf(line, sizeof line, "%-*s %6d %6.1f%% %8.1f %8.1f %9.2f %9.2f\n", levelWidth,
                    row.level.c_str(), r.games, wonShare, meanPasses,
                    static_cast<double>(r.passesWon) / won, r.healthWon[0] / won,
                    r.healthWon[1] / won);
    } else {
      std::snprintf(line, sizeof line, "%-*s %6d %6.1f%% %8.1f %8s %9s %9s\n", levelWidth,
                    row.level.c_str(), r.games, wonShare, meanPasses, "-", "-", "-");
    }
    text += line;
    if (r.unfinished > 0) {
      // Drops the newline so that the note about unfinished games stays on the same row, e.g. "(3
      // still running at the pass limit)".
      text.pop_back();
      text += "  (" + std::to_string(r.unfinished) + " still running at the pass limit)\n";
    }
  }
  return text;
}

}  // namespace duomaze
