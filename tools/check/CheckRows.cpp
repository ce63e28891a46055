/*
 * Checks each maze row line. A row longer or shorter than 29 characters gets a length warning.
 * Upper-case letters that look like a cell kind are gathered per letter and reported once per
 * letter and row, with their columns listed.
 */
#include <map>

#include "check/CheckLevel.h"
#include "check/Wording.h"

namespace duomaze {

namespace {

// Upper-case letters that an author may take for the cell kind of their lower-case form.
std::string_view lookalikeKind(const std::string& cellText) {
  if (cellText == "A") return "an exit";
  if (cellText == "F") return "a wall";
  if (cellText == "P") return "player 1's start";
  if (cellText == "Q") return "player 2's start";
  if (cellText == "S") return "a bonus item";
  return {};
}

std::string repeatedKind(char c) {
  switch (c) {
    case 'a':
      return " (exits)";
    case 'f':
      return " (walls)";
    case 's':
      return " (bonus items)";
    case 'p':
    case 'q':
    case '1':
    case '2':
    case '3':
      return " (start markers)";
    default:
      return "";
  }
}

void checkRowLength(int line, const std::string& text, FindingList& findings) {
  const auto length = static_cast<int>(text.size());
  if (length > kLastColumn) {
    findings.warning(line, "the row is " + countOf(length, "character") +
                               " long; the game uses only the first 29");
  } else if (length > 0 && length < kLastColumn) {
    // Only the last character matters. For example, a 3-character row ending in 'a' is reported as
    // repeating an exit up to column 29.
    const char last = text.back();
    findings.warning(line, "the row is " + countOf(length, "character") +
                               " long; the game repeats its last character " +
                               shownText(std::string(1, last)) + repeatedKind(last) +
                               " up to column 29");
  }
}

}  // namespace

void checkRows(const LevelModel& model, FindingList& findings) {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const int line = fileLineOfRow(row);
    checkRowLength(line, model.rowLines[static_cast<std::size_t>(row - 1)], findings);
    // std::map sorts the letters, so within a row A comes before F, and each letter's columns stay
    // in left-to-right order.
    std::map<std::string, std::vector<int>> lookalikes;
    for (int column = kFirstColumn; column <= kLastColumn; ++column) {
      // Lookalikes are judged on the cell text the grid holds, not on the raw row line, so the
      // rowCell padding and cutting already apply.
      const std::string& cellText = model.grid.cellAt(column, row);
      if (!lookalikeKind(cellText).empty()) {
        lookalikes[cellText].push_back(column);
      }
    }
    for (const auto& [letter, columns] : lookalikes) {
      findings.warning(line, "upper-case " + shownText(letter) + " in " + columnList(columns) +
                                 " is floor, not " + std::string(lookalikeKind(letter)) +
                                 "; cell kinds are lower case");
    }
  }
}

}  // namespace duomaze
