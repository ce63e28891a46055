/*
 * Turns each game event into one JSON object on its own line of the stream. Every record opens
 * with "event" and "pass", since ordered_json keeps insertion order, and "pass" is the number the
 * last passStarting call stored. Figure positions and health go through traceNumber, so whole
 * values print as integers and the rest with up to 9 significant digits.
 */
#include "record/TraceWriter.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "record/KeyScript.h"
#include "screen/RuntimeError.h"
#include "textmode/Cp437.h"

namespace duomaze {

// The whole-number branch is bounded below 1e15 so that "%.0f" fits the 32-byte buffer. For
// example, 2.0F gives "2", 0.1F goes through "%.9g" as "0.100000001", and 1e15F itself also takes
// "%.9g" and gives "1e+15".
std::string traceNumber(float value) {
  char text[32];
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15F) {
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
  } else {
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  }
  return text;
}

namespace {

using Json = nlohmann::ordered_json;

Json number(float value) {
  // Parsing the formatted text keeps integers as integers and the others at 9 digits.
  return Json::parse(traceNumber(value));
}

Json position(const CellPosition& cell) {
  return Json::array({number(cell.column), number(cell.row)});
}

// Each position is a [column, row] array, and the keys always come in this order: both players,
// the three monsters, then the two health values.
void addFigures(Json& record, const GameState& state) {
  record["p1"] = position(state.players[0]);
  record["p2"] = position(state.players[1]);
  record["m1"] = position(state.monsters[0]);
  record["m2"] = position(state.monsters[1]);
  record["m3"] = position(state.monsters[2]);
  record["h1"] = number(state.health[0]);
  record["h2"] = number(state.health[1]);
}

Json event(const char* name, int pass) {
  Json record;
  record["event"] = name;
  record["pass"] = pass;
  return record;
}

}  // namespace

// "file" is the level name passed in and "next" is the state's levelFileName, both converted from
// CP437 so the JSON holds UTF-8. "params" is flat, two numbers per monster in turn: direction
// range, then chase range.
void TraceWriter::levelStarted(const GameState& state, std::string_view levelFile) {
  Json record = event("level", passesPlayed_);
  record["file"] = cp437ToUtf8(levelFile);
  record["next"] = cp437ToUtf8(state.levelFileName);
  Json params = Json::array();
  for (const MonsterParameters& monster : state.monsterParameters) {
    params.push_back(monster.directionRange);
    params.push_back(monster.chaseRange);
  }
  record["params"] = params;
  addFigures(record, state);
  // std::endl flushes, so each record reaches the file as soon as it is written.
  out_ << record.dump() << std::endl;
}

void TraceWriter::passEnded(const GameState& state, std::uint64_t delaySteps) {
  Json record = event("pass", passesPlayed_);
  record["key"] = keyNameOf(state.keyString);
  addFigures(record, state);
  record["delay"] = delaySteps;
  out_ << record.dump() << std::endl;
}

void TraceWriter::gameEnded(Outcome outcome) {
  Json record = event("end", passesPlayed_);
  // Any outcome other than Won is recorded as "lost".
  record["outcome"] = outcome == Outcome::Won ? "won" : "lost";
  out_ << record.dump() << std::endl;
}

void TraceWriter::runtimeErrorRaised(int code) {
  Json record = event("error", passesPlayed_);
  record["code"] = code;
  record["message"] = cp437ToUtf8(errorMessage(code));
  out_ << record.dump() << std::endl;
}

// The record carries only the event name and the pass number.
void TraceWriter::passLimitReached() {
  out_ << event("limit", passesPlayed_).dump() << std::endl;
}

}  // namespace duomaze
