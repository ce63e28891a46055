#include "game/HandleKey.h"

#include <algorithm>
#include <array>
#include <string>

#include "input/KeyTable.h"
#include "render/Figures.h"
#include "render/Tiles.h"

namespace duomaze {

namespace {

constexpr std::array<float, 2> kPlayerColours = {kPlayer1Colour, kPlayer2Colour};

void runPlayerSection(ScreenState& screen, MazeGrid& grid, GameState& state,
                      std::string_view keyString, int player,
                      const std::array<CellPosition, 2>& entry) {
  const int other = 1 - player;
  CellPosition& position = state.players[static_cast<std::size_t>(player)];
  const CellPosition& entryPosition = entry[static_cast<std::size_t>(player)];

  for (const KeyStep& step : kKeyTable) {
    if (step.player == player && step.keyString == keyString) {
      position.column += step.columnChange;
      position.row += step.rowChange;
    }
  }
  clampToField(position);
  // Only the destination is tested (docs/NOT-BUGS.md: "A player can walk through the corner
  // between two walls").
  if (grid.at(position.column, position.row) == cell::kWall) {
    position = entryPosition;
  }
  // A monster on the cell left behind is cleared with it and shows again only when it moves
  // (docs/NOT-BUGS.md: "A monster can become invisible").
  if (position != entryPosition) {
    eraseCell(screen, entryPosition.column, entryPosition.row);
    drawPlayer(screen, kPlayerColours[static_cast<std::size_t>(player)], position.column,
               position.row);
    if (entry[static_cast<std::size_t>(other)] == entryPosition) {
      // The two shared the cell just cleared: the one that stayed shows again.
      const CellPosition& stayed = state.players[static_cast<std::size_t>(other)];
      drawPlayer(screen, kPlayerColours[static_cast<std::size_t>(other)], stayed.column,
                 stayed.row);
    }
  }
  if (grid.at(position.column, position.row) == cell::kBonus) {
    state.health[static_cast<std::size_t>(player)] += 1.0F;
    grid.set(position.column, position.row, cell::kCollectedBonus);
  }
}

}  // namespace

void handleKey(ScreenState& screen, MazeGrid& grid, GameState& state, std::string_view keyString) {
  const std::array<CellPosition, 2> entry = state.players;
  runPlayerSection(screen, grid, state, keyString, kPlayer1, entry);
  runPlayerSection(screen, grid, state, keyString, kPlayer2, entry);
}

}  // namespace duomaze
