#pragma once

#include <array>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/Findings.h"
#include "check/LevelModel.h"

namespace duomaze {

// The five figures a level can place, in the order of their start markers p, q, 1, 2, 3.
inline constexpr int kFigureCount = 5;
inline constexpr std::array<std::string_view, kFigureCount> kFigureMarkers = {"p", "q", "1", "2",
                                                                              "3"};
inline constexpr std::array<std::string_view, kFigureCount> kFigureNames = {
    "player 1", "player 2", "monster 1", "monster 2", "monster 3"};
inline constexpr int kFirstMonsterFigure = 2;

// What the levels played before this one leave behind: positions and monsters carry over.
struct LevelContext {
  // Per figure, the latest earlier level that placed it; empty when none did, so that the
  // figure still stands at (0, 0) if this level lacks its marker.
  std::array<std::string, kFigureCount> placedBy;
};

struct LevelCheck {
  std::vector<Finding> findings;
  std::optional<LevelModel> model;  // when the game can load the file
};

// Checks one level file's bytes. Any bytes at all give findings, never an exception.
[[nodiscard]] LevelCheck checkLevel(std::istream& bytes, const LevelContext& context);
[[nodiscard]] LevelCheck checkLevelBytes(std::string_view bytes, const LevelContext& context);

// The parts of the check, each adding its findings.
void checkParameters(const LevelModel& model, const std::array<bool, 3>& monstersInPlay,
                     FindingList& findings);
void checkRows(const LevelModel& model, FindingList& findings);
void checkFiguresAndRoutes(const LevelModel& model, const LevelContext& context,
                           FindingList& findings);

}  // namespace duomaze
