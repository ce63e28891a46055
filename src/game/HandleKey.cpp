#include "game/HandleKey.h"

#include <algorithm>
#include <array>
#include <string>

#include "input/KeyStrings.h"
#include "render/Figures.h"
#include "render/Tiles.h"

namespace duomaze {

namespace {

constexpr std::array<KeyStep, 22> kKeyTable = {{
    {keys::kUp, kPlayer1, 0, -1},   {keys::kDown, kPlayer1, 0, 1}, {keys::kLeft, kPlayer1, -1, 0},
    {keys::kRight, kPlayer1, 1, 0}, {"8", kPlayer1, 0, -1},        {"2", kPlayer1, 0, 1},
    {"5", kPlayer1, 0, 1},          {"6", kPlayer1, 1, 0},         {"4", kPlayer1, -1, 0},
    {"7", kPlayer1, -1, -1},        {"9", kPlayer1, 1, -1},        {"1", kPlayer1, -1, 1},
    {"3", kPlayer1, 1, 1},          {"w", kPlayer2, 0, -1},        {"x", kPlayer2, 0, 1},
    {"s", kPlayer2, 0, 1},          {"d", kPlayer2, 1, 0},         {"a", kPlayer2, -1, 0},
    {"q", kPlayer2, -1, -1},        {"e", kPlayer2, 1, -1},        {"y", kPlayer2, -1, 1},
    {"c", kPlayer2, 1, 1},
}};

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
  if (grid.at(position.column, position.row) == cell::kWall) {
    position = entryPosition;
  }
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

std::span<const KeyStep> keyTable() {
  return kKeyTable;
}

void handleKey(ScreenState& screen, MazeGrid& grid, GameState& state, std::string_view keyString) {
  const std::array<CellPosition, 2> entry = state.players;
  runPlayerSection(screen, grid, state, keyString, kPlayer1, entry);
  runPlayerSection(screen, grid, state, keyString, kPlayer2, entry);
}

}  // namespace duomaze
