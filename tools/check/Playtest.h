#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace duomaze {

struct PlaytestOptions {
  int games = 100;
  // A game still running after this many passes counts as neither won nor lost.
  int passLimit = 20000;
  // Game i starts from the generator's fixed seed advanced by i times this many draws, so
  // that every game meets a different history of monster steps; game 0 meets the real one.
  int drawsBetweenGames = 7919;
};

struct PlaytestResult {
  std::string notPlayed;  // why the level was not played; empty when it was
  int games = 0;
  int won = 0;
  int lost = 0;
  int unfinished = 0;
  long long passes = 0;      // over all games
  long long passesWon = 0;   // over won games
  double healthWon[2] = {};  // summed over won games, per player
  // The key string of every pass of game 0, which meets the monster history of a real game:
  // replayed as key presses, they play the level as the playtest did.
  std::vector<std::string> firstGameKeys;
};

// Plays the level standalone (figures from its markers, health 0) with the game's own rules
// on a headless host, with two scripted players.
[[nodiscard]] PlaytestResult playtestLevel(const std::filesystem::path& levelFile,
                                           const PlaytestOptions& options);

struct PlaytestRow {
  std::string level;
  PlaytestResult result;
};

// One line per level: games, share won, mean passes (all games and won ones), mean health
// of each player at the exit (won games).
[[nodiscard]] std::string formatPlaytestTable(const std::vector<PlaytestRow>& rows);

}  // namespace duomaze
