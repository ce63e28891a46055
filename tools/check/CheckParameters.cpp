/*
 * Checks the six monster parameter lines as the game's number reader sees them. For each monster,
 * checkNumberLine reports a direction or chase line that is empty, not a number, read only in
 * part, out of the 16-bit range or rounded. After that, and only for a monster in play,
 * checkDirectionRange explains which random steps the rounded direction range leaves out. Whether
 * a monster is in play decides if value problems are errors or warnings.
 */
#include <cmath>

#include "check/CheckLevel.h"
#include "check/Wording.h"
#include "screen/Numbers.h"

namespace duomaze {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether the number reader finds a number at the start of the line, blanks aside.
bool startsWithNumber(std::string_view text) {
  // Blanks are dropped throughout the text, not only at its start, before the first significant
  // characters are examined.
  std::string significant;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      significant.push_back(c);
    }
  }
  // A leading '&' counts as a number start with no further test.
  if (!significant.empty() && significant[0] == '&') {
    return true;
  }
  std::size_t i = 0;
  // One optional sign, then one optional point, may come before the digit: "-.5" and "+7" pass,
  // while "-" and ".x" do not.
  if (i < significant.size() && (significant[i] == '+' || significant[i] == '-')) {
    ++i;
  }
  if (i < significant.size() && significant[i] == '.') {
    ++i;
  }
  return i < significant.size() && isDigit(significant[i]);
}

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// %.10g prints up to ten significant digits with no trailing zeros, so 3.0 shows as 3 and 2.5 as
// 2.5.
std::string plainNumber(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// What the game reads from one parameter line, and how that may surprise.
void checkNumberLine(int line, const std::string& what, const std::string& text, Severity severity,
                     FindingList& findings) {
  if (isBlank(text)) {
    findings.add(line, severity, what + " is empty; the game reads 0");
    return;
  }
  if (!startsWithNumber(text)) {
    findings.add(line, severity,
                 what + " " + shownText(text) + " is not a number; the game reads 0");
    return;
  }
  const NumericReading reading = readNumeric(text);
  if (!reading.usedWholeText) {
    findings.warning(line, what + " " + shownText(text) + " is read only as far as its number " +
                               plainNumber(reading.value) + "; the rest is ignored");
  }
  // nearbyint uses the current rounding mode, by default to nearest with ties to even, as the
  // message says: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(reading.value);
  // Testing the negated range also catches NaN, for which both comparisons are false.
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
    // The reported value comes from roundToInteger, not from the rounded double.
    findings.add(line, severity,
                 what + " " + plainNumber(reading.value) +
                     " is outside the 16-bit range -32768 to 32767; the game reads " +
                     std::to_string(roundToInteger(reading.value)));
  } else if (rounded != reading.value) {
    findings.warning(line, what + " " + plainNumber(reading.value) + " is rounded to " +
                               plainNumber(rounded) + " (a half goes to the even neighbour)");
  }
}

// A direction range below 5 leaves out some of the four random steps.
void checkDirectionRange(int line, const std::string& monster, std::int16_t range,
                         FindingList& findings) {
  const std::string what = monster + "'s direction range " + std::to_string(range);
  // Ranges 0 and 1 share one message, as do 2 and 3. Ranges of 5 and above get no finding here.
  if (range < 0) {
    findings.warning(line, what + " is negative: the monster never moves");
  } else if (range <= 1) {
    findings.warning(line, what +
                               " gives only direction 0: the monster only ever steps right, "
                               "or up-right when it chases");
  } else if (range <= 3) {
    findings.warning(line, what +
                               " never draws the steps down (3) and up (4): the monster "
                               "moves only left and right, and up-right or down-left when "
                               "it chases");
  } else if (range == 4) {
    findings.warning(line, what +
                               " never draws the step up (4): the monster goes up only "
                               "when it chases");
  }
}

}  // namespace

void checkParameters(const LevelModel& model, const std::array<bool, 3>& monstersInPlay,
                     FindingList& findings) {
  for (std::size_t monster = 0; monster < monstersInPlay.size(); ++monster) {
    const std::string name = "monster " + std::to_string(monster + 1);
    // Parameters of a monster that is not in play change nothing.
    const Severity severity = monstersInPlay[monster] ? Severity::Error : Severity::Warning;
    const int directionLine = LevelModel::kFirstParameterLine + 2 * static_cast<int>(monster);
    checkNumberLine(directionLine, name + "'s direction range", model.parameterLines[2 * monster],
                    severity, findings);
    checkNumberLine(directionLine + 1, name + "'s chase range",
                    model.parameterLines[2 * monster + 1], severity, findings);
    if (monstersInPlay[monster]) {
      checkDirectionRange(directionLine, name, model.parameters[monster].directionRange, findings);
    }
  }
}

}  // namespace duomaze
