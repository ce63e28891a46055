#include <gtest/gtest.h>

#include "game/MoveMonster.h"
#include "hosts/headless/HeadlessHost.h"
#include "screen/Graphics.h"

namespace duomaze {
namespace {

class MoveMonsterTest : public testing::Test {
 protected:
  MoveMonsterTest() { setScreenMode(services, ScreenMode::Mode640x480x16); }

  // Advances the generator until the next step draws this direction code and opens or closes
  // the chase gate as asked; returns how many values were skipped.
  int arrange(int monster, std::int16_t code, bool gateOpen) {
    const MonsterParameters& parameters =
        state.monsterParameters[static_cast<std::size_t>(monster)];
    for (int skipped = 0; skipped < 100000; ++skipped) {
      RandomGenerator peek = services.random;
      const std::int16_t drawnCode = scaledDraw(peek.nextRandom(), parameters.directionRange);
      const bool drawnOpen = scaledDraw(peek.nextRandom(), parameters.chaseRange) <= 0;
      if (drawnCode == code && drawnOpen == gateOpen) {
        return skipped;
      }
      services.random.nextRandom();
    }
    ADD_FAILURE() << "no such draw";
    return -1;
  }

  void step(int monster) { moveMonster(services, grid, state, monster); }

  HeadlessHost host;
  Services services{host};
  MazeGrid grid;
  GameState state;
};

struct MonsterStepCase {
  std::int16_t code;
  bool gateOpen;
  CellPosition target;  // player 1; player 2 stays out of play
  CellPosition after;   // from (10, 10)
};

class MonsterStepTest : public MoveMonsterTest,
                        public testing::WithParamInterface<MonsterStepCase> {};

TEST_P(MonsterStepTest, RandomStepThenChase) {
  state.monsterParameters[0] = {7, 3};
  state.monsters[0] = {10, 10};
  state.players = {GetParam().target, {0, 0}};
  arrange(0, GetParam().code, GetParam().gateOpen);
  const std::uint32_t seedBefore = services.random.seed();
  step(0);
  EXPECT_EQ(state.monsters[0], GetParam().after);
  // Exactly two draws per step, whatever happened.
  RandomGenerator replay;
  while (replay.seed() != seedBefore) replay.nextRandom();
  replay.nextRandom();
  replay.nextRandom();
  EXPECT_EQ(services.random.seed(), replay.seed());
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MonsterStepTest,
    testing::Values(
        // Gate closed: the random step stands alone.
        MonsterStepCase{0, false, {1, 1}, {11, 10}}, MonsterStepCase{1, false, {20, 20}, {9, 10}},
        MonsterStepCase{3, false, {1, 1}, {10, 11}}, MonsterStepCase{4, false, {20, 20}, {10, 9}},
        MonsterStepCase{2, false, {1, 1}, {10, 10}}, MonsterStepCase{5, false, {1, 1}, {10, 10}},
        MonsterStepCase{6, false, {1, 1}, {10, 10}},
        // Gate open: code 0 keeps right only towards a target on the right, and goes up
        // towards a target above; code 1 mirrors it; 3 and 4 are never adjusted.
        MonsterStepCase{0, true, {20, 5}, {11, 9}}, MonsterStepCase{0, true, {5, 5}, {10, 9}},
        MonsterStepCase{0, true, {5, 20}, {10, 10}}, MonsterStepCase{0, true, {10, 10}, {10, 10}},
        MonsterStepCase{1, true, {5, 20}, {9, 11}}, MonsterStepCase{1, true, {20, 20}, {10, 11}},
        MonsterStepCase{1, true, {20, 5}, {10, 10}}, MonsterStepCase{3, true, {1, 1}, {10, 11}},
        MonsterStepCase{4, true, {20, 20}, {10, 9}}, MonsterStepCase{2, true, {1, 1}, {10, 10}}));

TEST_F(MoveMonsterTest, TheFieldsEdgeHoldsAMonster) {
  state.monsterParameters[0] = {7, 3};
  state.players = {{{1, 1}, {0, 0}}};
  state.monsters[0] = {29, 5};
  arrange(0, 0, false);
  step(0);
  EXPECT_EQ(state.monsters[0], (CellPosition{29, 5}));
  state.monsters[0] = {5, 1};
  arrange(0, 4, true);
  step(0);
  EXPECT_EQ(state.monsters[0], (CellPosition{5, 1}));
}

TEST_F(MoveMonsterTest, WallsAndExitsBlockButHealthIsStillJudged) {
  state.monsterParameters[0] = {7, 3};
  state.players = {{{10, 10}, {0, 0}}};
  state.monsters[0] = {10, 10};
  for (const char* blocking : {"f", "a"}) {
    grid.setCell(10, 11, blocking);
    arrange(0, 3, false);
    step(0);
    EXPECT_EQ(state.monsters[0], (CellPosition{10, 10})) << blocking;
  }
  EXPECT_EQ(state.health[0], -2.0F);  // it stayed on player 1 for two steps
  for (const char* open : {"s", "p", "q", "2", " ", "A"}) {
    state.monsters[0] = {10, 10};
    grid.setCell(10, 11, open);
    arrange(0, 3, false);
    step(0);
    EXPECT_EQ(state.monsters[0], (CellPosition{10, 11})) << open;
    EXPECT_EQ(grid.cellAt(10, 11), open);
  }
}

TEST_F(MoveMonsterTest, ContactHurtsEveryPlayerOnTheMonstersCell) {
  state.monsterParameters = {{{-1, 0}, {-1, 0}, {0, 0}}};  // -1: never a random step
  state.players = {{{10, 10}, {10, 10}}};
  state.monsters = {{{10, 10}, {10, 10}, {0, 0}}};
  step(0);
  step(1);
  EXPECT_EQ(state.health[0], -2.0F);
  EXPECT_EQ(state.health[1], -2.0F);
}

TEST_F(MoveMonsterTest, MovingOntoAPlayerHurtsInThatStep) {
  state.monsterParameters[0] = {7, 3};
  state.players = {{{11, 10}, {30, 30}}};
  state.monsters[0] = {10, 10};
  arrange(0, 0, false);
  step(0);
  EXPECT_EQ(state.monsters[0], (CellPosition{11, 10}));
  EXPECT_EQ(state.health[0], -1.0F);
  EXPECT_EQ(state.health[1], 0.0F);
}

TEST_F(MoveMonsterTest, ChaseTargetsTheNearerPlayerAndTiesGoToPlayer1) {
  RandomGenerator random;
  // Code 0 with an open gate: the column step stands only towards a target on the right.
  CellPosition monster{11, 10};
  chooseChase(random, monster, 0, 1, {{{5, 10}, {17, 10}}});  // equal distance: player 1
  EXPECT_EQ(monster, (CellPosition{10, 10}));
  monster = {11, 10};
  chooseChase(random, monster, 0, 1, {{{5, 10}, {16, 10}}});  // player 2 nearer
  EXPECT_EQ(monster, (CellPosition{11, 10}));
  monster = {11, 10};
  chooseChase(random, monster, 0, 1, {{{2, 10}, {0, 10}}});  // player 2 in column 0
  EXPECT_EQ(monster, (CellPosition{10, 10}));
}

TEST(ScaledDraw, IsTheFloorOfTheSinglePrecisionProduct) {
  EXPECT_EQ(scaledDraw(0.7055475F, 5), 3);
  EXPECT_EQ(scaledDraw(0.99F, 1), 0);
  EXPECT_EQ(scaledDraw(0.5F, -1), -1);
  EXPECT_EQ(scaledDraw(0.0F, -1), 0);
  EXPECT_EQ(scaledDraw(0.3F, 0), 0);
}

}  // namespace
}  // namespace duomaze
