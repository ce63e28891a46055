// The game's own costs: a whole level drawn, one pass of the frame loop, and the player
// figure's draw strings, each against the baselines of the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "Baselines.h"
#include "game/PlayPass.h"
#include "hosts/headless/HeadlessHost.h"
#include "maze/LoadLevel.h"
#include "render/DrawLevel.h"
#include "render/Figures.h"
#include "render/Tiles.h"
#include "screen/DrawString.h"
#include "screen/Graphics.h"

#ifndef DUOMAZE_SHIPPED_DATA_DIR
#error "the benchmarks read the shipped levels"
#endif

namespace duomaze {
namespace {

// The shipped level with the most cells that draw something.
std::string densestShippedLevel() {
  std::string densest;
  int mostDrawn = -1;
  for (const auto& entry : std::filesystem::directory_iterator(DUOMAZE_SHIPPED_DATA_DIR)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("lvl") || entry.path().extension() != ".dat") continue;
    HeadlessHost host;
    Services services(host, DUOMAZE_SHIPPED_DATA_DIR);
    MazeGrid grid;
    std::string file = name;
    MonsterParameterSet parameters{};
    loadLevel(services, grid, file, parameters);
    int drawn = 0;
    for (int x = kFirstColumn; x <= kLastColumn; ++x) {
      for (int y = kFirstRow; y <= kLastRow; ++y) {
        const std::string& kind = grid.cellAt(x, y);
        drawn += kind.size() == 1 &&
                 std::string_view("afpq123s").find(kind[0]) != std::string_view::npos;
      }
    }
    if (drawn > mostDrawn) {
      mostDrawn = drawn;
      densest = name;
    }
  }
  return densest;
}

struct LoadedLevel {
  explicit LoadedLevel(const std::string& name) {
    std::string file = name;
    loadLevel(services, grid, file, state.monsterParameters);
    drawLevel(services, grid, state.monsters, state.players);
  }
  HeadlessHost host;
  Services services{host, DUOMAZE_SHIPPED_DATA_DIR};
  MazeGrid grid;
  GameState state;
};

void BM_DrawDensestLevel(benchmark::State& state) {
  static const std::string name = densestShippedLevel();
  LoadedLevel level(name);
  state.SetLabel(name);
  bench::measureAgainstMemset(state, [&] {
    drawLevel(level.services, level.grid, level.state.monsters, level.state.players);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_DrawDensestLevel);

// A pass with three monsters in play, a key that moves a player, and the two health lines.
void BM_FramePass(benchmark::State& state) {
  LoadedLevel level("lvl01.dat");
  GameState& game = level.state;
  game.monsterParameters = {{{5, 3}, {5, 3}, {5, 3}}};
  game.monsters = {{{10, 9}, {14, 9}, {20, 9}}};
  game.players = {{{2, 2}, {27, 2}}};
  game.health = {1000000.0F, 1000000.0F};  // no pass may end the game
  GameObserver observer;
  bool left = false;
  bench::measureAgainstMemset(state, [&] {
    game.players[0] = {2, 2};
    level.host.pressKey(left ? "a" : "d");
    left = !left;
    benchmark::DoNotOptimize(playPass(level.services, level.grid, game, observer));
  });
}
BENCHMARK(BM_FramePass);

void BM_PlayerFigureDrawStrings(benchmark::State& state) {
  HeadlessHost host;
  Services services(host);
  setScreenMode(services, ScreenMode::Mode640x480x16);
  bench::measureAgainstMemset(state, [&] {
    eraseCell(services.screen, 5, 5);
    drawPlayer(services.screen, 6, 5, 5);
    benchmark::ClobberMemory();
  });
}
BENCHMARK(BM_PlayerFigureDrawStrings);

}  // namespace
}  // namespace duomaze
