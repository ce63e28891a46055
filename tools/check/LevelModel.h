#pragma once

#include <array>
#include <string>
#include <vector>

#include "maze/LoadLevel.h"
#include "maze/MazeGrid.h"

namespace duomaze {

// A level file's 28 lines taken apart the way the level reader takes them.
struct LevelModel {
  static constexpr int kParameterLines = 6;
  static constexpr int kFirstParameterLine = 2;
  static constexpr int kFirstRowLine = 8;

  std::string nextLevelName;
  std::array<std::string, kParameterLines> parameterLines;
  MonsterParameterSet parameters{};
  std::array<std::string, kLastRow> rowLines;
  MazeGrid grid;
};

// lines must hold the 28 lines of a level file.
[[nodiscard]] LevelModel modelLevel(const std::vector<std::string>& lines);

// The file line (from 1) that holds maze row `row`.
[[nodiscard]] constexpr int fileLineOfRow(int row) {
  return LevelModel::kFirstRowLine + row - 1;
}

}  // namespace duomaze
