/*
 * Checks where the five figures start and whether the players can reach exits and bonus items. For
 * each figure, checkFiguresAndRoutes takes its markers from the grid, warns about every marker
 * except the last, and works out the start of each player as a PlayerStart. That start is known
 * with a cell, known but outside the maze, or unknown because the player carries over from the
 * previous level. Monsters only get a placement and mobility check. checkRoutes then builds a
 * distance map for each player with a known cell, and it holds back any verdict that an unknown
 * start could overturn.
 */
#include <map>
#include <optional>

#include "check/CheckLevel.h"
#include "check/Reach.h"
#include "check/Wording.h"

namespace duomaze {

namespace {

std::string cellText(GridCell cell) {
  return "column " + std::to_string(cell.column) + ", row " + std::to_string(cell.row);
}

// Groups cells by row, so that each row line gets one finding.
std::map<int, std::vector<int>> columnsByRow(const std::vector<GridCell>& cells) {
  // std::map keeps the rows in ascending order, so findings come out top row first; the columns
  // keep the order of the input cells.
  std::map<int, std::vector<int>> rows;
  for (const GridCell cell : cells) {
    rows[cell.row].push_back(cell.column);
  }
  return rows;
}

// Where a player can be said to start: its marker, or column 1, row 1 for a player that no
// level has placed yet (the first key press clamps it there from (0, 0)); nothing for a
// player that carries over from the previous level, whose position is not known here.
struct PlayerStart {
  // known is false only for a player carried over from an earlier level, and cell is then empty
  // too.
  bool known = false;
  std::optional<GridCell> cell;  // known but absent: it never enters the maze
};

PlayerStart checkPlayerMarker(const MazeGrid& grid, const LevelContext& context, int figure,
                              const std::vector<GridCell>& markers, FindingList& findings) {
  const std::string marker = shownText(kFigureMarkers[static_cast<std::size_t>(figure)]);
  const std::string name(kFigureNames[static_cast<std::size_t>(figure)]);
  // With several markers, the last one found is the start; checkRepeatedMarkers reports the
  // others.
  if (!markers.empty()) {
    return {true, markers.back()};
  }
  const std::string& placedBy = context.placedBy[static_cast<std::size_t>(figure)];
  // A figure placed by an earlier level keeps its old position, so a missing marker is only a
  // warning here.
  if (!placedBy.empty()) {
    findings.warning(0, "no start marker " + marker + ": " + name +
                            " starts where it stood when the previous level ended");
    return {false, std::nullopt};
  }
  std::string message = "no start marker " + marker + ": " + name +
                        " stands outside the maze at (0, 0) until the first key press moves it "
                        "to column 1, row 1";
  // Figure 1 is player 2, because the figures are indexed p, q, 1, 2, 3.
  if (figure == 1) {
    message += "; until then the monsters chase only player 1";
  }
  // If column 1, row 1 is a wall, the clamped player never gets in: its start is known but has no
  // cell, so it adds no route.
  if (grid.cellAt(kFirstColumn, kFirstRow) == cell::kWall) {
    findings.error(0, message + ", but that cell is a wall: " + name + " never enters the maze");
    return {true, std::nullopt};
  }
  findings.error(0, message);
  return {true, GridCell{kFirstColumn, kFirstRow}};
}

void checkRepeatedMarkers(int figure, const std::vector<GridCell>& markers, FindingList& findings) {
  if (markers.size() < 2) {
    return;
  }
  const std::string marker = shownText(kFigureMarkers[static_cast<std::size_t>(figure)]);
  const std::string name(kFigureNames[static_cast<std::size_t>(figure)]);
  // All markers but the last are the ignored ones. For example, markers at (3,2), (5,2) and (4,9)
  // give one warning for row 2 listing columns 3 and 5, and they name column 4, row 9 as the
  // start.
  const std::vector<GridCell> ignored(markers.begin(), markers.end() - 1);
  for (const auto& [row, columns] : columnsByRow(ignored)) {
    findings.warning(fileLineOfRow(row),
                     "start marker " + marker + " in " + columnList(columns) +
                         " is drawn but ignored: " + name +
                         " starts at the last one in the game's scan order (column by column, "
                         "top down), " +
                         cellText(markers.back()));
  }
}

void checkMonsterMarker(const MazeGrid& grid, const LevelContext& context, int figure,
                        const std::vector<GridCell>& markers, FindingList& findings) {
  const std::string name(kFigureNames[static_cast<std::size_t>(figure)]);
  if (markers.empty()) {
    const std::string& placedBy = context.placedBy[static_cast<std::size_t>(figure)];
    if (!placedBy.empty()) {
      const int firstLine = LevelModel::kFirstParameterLine + 2 * (figure - kFirstMonsterFigure);
      findings.warning(0, "no start marker " +
                              shownText(kFigureMarkers[static_cast<std::size_t>(figure)]) + ": " +
                              name + " of " + placedBy +
                              " stays in play and goes on moving from where it stood when the "
                              "previous level ended, with the parameters of lines " +
                              std::to_string(firstLine) + " and " + std::to_string(firstLine + 1));
    }
    // A monster that no level places at all gets no finding here.
    return;
  }
  const GridCell start = markers.back();
  // Mobility is judged only at the marker that counts, the last one.
  if (!monsterCanMove(grid, start)) {
    findings.warning(fileLineOfRow(start.row),
                     name + " in column " + std::to_string(start.column) +
                         " can never move: walls or exits close every cell it can step to");
  }
}

void checkRoutes(const MazeGrid& grid, const std::array<PlayerStart, 2>& starts,
                 FindingList& findings) {
  const std::vector<GridCell> exits = cellsOfKind(grid, cell::kExit);
  if (exits.empty()) {
    findings.error(0, "no exit 'a': the level can never be finished");
    return;
  }
  // Only a player with a known cell gets a distance map; a carried-over or walled-out player
  // leaves its entry empty and reaches nothing.
  std::array<std::optional<DistanceMap>, 2> routes;
  for (std::size_t player = 0; player < starts.size(); ++player) {
    if (starts[player].cell) {
      routes[player] = playerStepsFrom(grid, *starts[player].cell);
    }
  }
  const auto reachedByAny = [&](GridCell cell) {
    return (routes[0] && routes[0]->reaches(cell)) || (routes[1] && routes[1]->reaches(cell));
  };
  std::array<bool, 2> reachesExit{};
  std::vector<GridCell> unreachedExits;
  // reachesExit gathers over all exits, so it is true for a player that reaches any one of them.
  for (const GridCell exit : exits) {
    for (std::size_t player = 0; player < routes.size(); ++player) {
      reachesExit[player] =
          reachesExit[player] || (routes[player] && routes[player]->reaches(exit));
    }
    if (!reachedByAny(exit)) {
      unreachedExits.push_back(exit);
    }
  }
  const bool allKnown = starts[0].known && starts[1].known;
  // With both starts known, this is an error. With one start unknown and the other player having a
  // route, it is a warning. When neither player has a route, nothing is reported, since a
  // carried-over player may still finish.
  if (!reachesExit[0] && !reachesExit[1]) {
    if (allKnown) {
      findings.error(0, "neither player can reach an exit: the level can never be finished");
    } else if (routes[0] || routes[1]) {
      findings.warning(0,
                       "the player that starts from its marker cannot reach an exit; only "
                       "the one carried over from the previous level may finish the level");
    }
    return;
  }
  // Here at least one player reaches an exit, so the other player named in the message is the one
  // that does.
  for (std::size_t player = 0; player < starts.size(); ++player) {
    if (starts[player].known && !reachesExit[player]) {
      findings.warning(0, std::string(kFigureNames[player]) + " cannot reach an exit; only " +
                              std::string(kFigureNames[1 - player]) + " can finish the level");
    }
  }
  if (!allKnown) {
    return;  // a player whose start is unknown may reach the rest
  }
  // Unreached exits and bonuses are reported only when both starts are known, because an unknown
  // start could reach them.
  for (const auto& [row, columns] : columnsByRow(unreachedExits)) {
    findings.warning(fileLineOfRow(row),
                     "the exit in " + columnList(columns) + " cannot be reached by either player");
  }
  std::vector<GridCell> unreachedBonuses;
  for (const GridCell bonus : cellsOfKind(grid, cell::kBonus)) {
    if (!reachedByAny(bonus)) {
      unreachedBonuses.push_back(bonus);
    }
  }
  for (const auto& [row, columns] : columnsByRow(unreachedBonuses)) {
    findings.warning(fileLineOfRow(row), "the bonus item in " + columnList(columns) +
                                             " cannot be reached by either player");
  }
}

}  // namespace

// Figures are handled in the order p, q, 1, 2, 3. Both player starts are settled inside the loop
// before checkRoutes reads them, and player findings come before monster findings.
void checkFiguresAndRoutes(const LevelModel& model, const LevelContext& context,
                           FindingList& findings) {
  std::array<PlayerStart, 2> starts;
  for (int figure = 0; figure < kFigureCount; ++figure) {
    const std::vector<GridCell> markers =
        cellsOfKind(model.grid, kFigureMarkers[static_cast<std::size_t>(figure)]);
    checkRepeatedMarkers(figure, markers, findings);
    if (figure < kFirstMonsterFigure) {
      starts[static_cast<std::size_t>(figure)] =
          checkPlayerMarker(model.grid, context, figure, markers, findings);
    } else {
      checkMonsterMarker(model.grid, context, figure, markers, findings);
    }
  }
  checkRoutes(model.grid, starts, findings);
}

}  // namespace duomaze
