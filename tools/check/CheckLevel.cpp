/*
 * Runs the whole check for one level file. It reads the lines the way the game does and reports
 * problems with the line shape. Only when the read ends without a stop code does it build the
 * LevelModel and run the parameter, row and figure checks on it. The model is stored in the result
 * only in that case, which tells the caller whether the game would load the file.
 */
#include "check/CheckLevel.h"

#include <sstream>

#include "check/LevelLines.h"
#include "check/Reach.h"
#include "check/Wording.h"
#include "screen/RuntimeError.h"

namespace duomaze {

namespace {

void checkLineShape(const LevelLines& read, FindingList& findings) {
  const int lineCount = static_cast<int>(read.lines.size());
  if (read.stopCode == kInputPastEndOfFile) {
    std::string message = "the file has " + countOf(lineCount, "line") + ", the game reads " +
                          std::to_string(kLevelFileLines) + "; " +
                          stopsWith(read.stopCode, "when it loads this level");
    if (!read.bareLineFeedLines.empty()) {
      message +=
          " (its lines end in a line feed alone; the game needs a carriage return and a "
          "line feed, and reads the rest of the file as one line)";
    }
    findings.error(0, message);
  } else if (read.stopCode != 0) {
    findings.error(lineCount + 1,
                   "the line is longer than the game's text limit of 32767 "
                   "characters; " +
                       stopsWith(read.stopCode, "when it loads this level"));
  }
  // Bare line feeds get their own warning only when the file loads. After an end-of-file stop they
  // are already mentioned in the error.
  if (read.stopCode == 0 && !read.bareLineFeedLines.empty()) {
    const auto more = static_cast<int>(read.bareLineFeedLines.size()) - 1;
    findings.warning(read.bareLineFeedLines.front(),
                     "a line feed without a carriage return before it does not end the line; "
                     "the game takes it for a character of the line" +
                         (more > 0 ? " (so do " + countOf(more, "more line") + ")" : ""));
  }
  if (read.textAfterLastLine) {
    findings.warning(kLevelFileLines + 1, "text after line 28 is never read");
  }
}

}  // namespace

LevelCheck checkLevel(std::istream& bytes, const LevelContext& context) {
  const LevelLines read = readLevelLines(bytes);
  FindingList findings;
  checkLineShape(read, findings);
  LevelCheck check;
  if (read.stopCode == 0) {
    LevelModel model = modelLevel(read.lines);
    std::array<bool, 3> monstersInPlay{};
    for (std::size_t monster = 0; monster < monstersInPlay.size(); ++monster) {
      const std::size_t figure = monster + kFirstMonsterFigure;
      // A monster is in play if this level draws its marker or an earlier level placed it. Its
      // parameter problems are then errors rather than warnings.
      monstersInPlay[monster] = !context.placedBy[figure].empty() ||
                                !cellsOfKind(model.grid, kFigureMarkers[figure]).empty();
    }
    checkParameters(model, monstersInPlay, findings);
    checkRows(model, findings);
    checkFiguresAndRoutes(model, context, findings);
    check.model = std::move(model);
  }
  check.findings = findings.take();
  return check;
}

LevelCheck checkLevelBytes(std::string_view bytes, const LevelContext& context) {
  std::istringstream in{std::string(bytes)};
  return checkLevel(in, context);
}

}  // namespace duomaze
