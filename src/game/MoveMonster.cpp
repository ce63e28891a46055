#include "game/MoveMonster.h"

#include <cmath>

#include "render/Figures.h"
#include "render/Tiles.h"

namespace duomaze {

namespace {

enum DirectionCode : std::int16_t { kRight = 0, kLeft = 1, kDown = 3, kUp = 4 };

void applyRandomStep(CellPosition& position, std::int16_t code) {
  switch (code) {
    case kRight:
      position.column += 1;
      break;
    case kLeft:
      position.column -= 1;
      break;
    case kDown:
      position.row += 1;
      break;
    case kUp:
      position.row -= 1;
      break;
    default:
      break;  // 2, 5 and above, and negative codes make no random step
  }
}

float distance(const CellPosition& a, const CellPosition& b) {
  return std::fabs(a.column - b.column) + std::fabs(a.row - b.row);
}

}  // namespace

std::int16_t scaledDraw(float draw, std::int16_t range) {
  const float product = draw * static_cast<float>(range);
  return static_cast<std::int16_t>(std::floor(product));
}

void chooseChase(RandomGenerator& random, CellPosition& monster, std::int16_t directionCode,
                 std::int16_t chaseRange, const std::array<CellPosition, 2>& players) {
  const CellPosition& player1 = players[kPlayer1];
  const CellPosition& player2 = players[kPlayer2];
  // Player 2's column alone decides whether player 2 counts; a tie goes to player 1.
  const bool chasePlayer1 =
      player2.column == 0 || distance(monster, player1) <= distance(monster, player2);
  const CellPosition& target = chasePlayer1 ? player1 : player2;

  const std::int16_t gate = scaledDraw(random.nextRandom(), chaseRange);
  if (gate > 0) {
    return;
  }
  // The row adjustments follow codes 0 and 1 like the column ones, so a chase step can be
  // diagonal only up-right or down-left (docs/NOT-BUGS.md: "Monsters chase only up-right or
  // down-left diagonally").
  if (directionCode == kRight && monster.column > target.column) monster.column -= 1;
  if (directionCode == kLeft && monster.column < target.column) monster.column += 1;
  if (directionCode == kRight && monster.row > target.row) monster.row -= 1;
  if (directionCode == kLeft && monster.row < target.row) monster.row += 1;
}

void moveMonster(Services& services, const MazeGrid& grid, GameState& state, int monster) {
  CellPosition& position = state.monsters[static_cast<std::size_t>(monster)];
  const MonsterParameters& parameters = state.monsterParameters[static_cast<std::size_t>(monster)];
  const CellPosition entry = position;

  const std::int16_t code = scaledDraw(services.random.nextRandom(), parameters.directionRange);
  applyRandomStep(position, code);
  chooseChase(services.random, position, code, parameters.chaseRange, state.players);

  clampToField(position);

  const std::string& destination = grid.at(position.column, position.row);
  if (destination == cell::kWall || destination == cell::kExit) {
    position = entry;
  }
  // Clearing the cell left behind clears a bonus item's picture too (docs/NOT-BUGS.md: "A bonus
  // item can vanish from view but stay collectable").
  if (position != entry) {
    eraseCell(services.screen, entry.column, entry.row);
    drawMonster(services.screen, position.column, position.row);
  }
  // Healths start at 0 (docs/NOT-BUGS.md: "The first monster contact loses").
  for (std::size_t player = 0; player < state.players.size(); ++player) {
    if (state.players[player] == position) {
      state.health[player] -= 1.0F;
    }
  }
}

}  // namespace duomaze
