#include "replay/ReplayObserver.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/text/Cp437.h"
#include "replay/KeyScript.h"
#include "replay/PngWriter.h"
#include "screen/RuntimeError.h"

namespace duomaze {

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

void addFigures(Json& record, const GameState& state) {
  record["p1"] = position(state.players[0]);
  record["p2"] = position(state.players[1]);
  record["m1"] = position(state.monsters[0]);
  record["m2"] = position(state.monsters[1]);
  record["m3"] = position(state.monsters[2]);
  record["h1"] = number(state.health[0]);
  record["h2"] = number(state.health[1]);
}

}  // namespace

ReplayObserver::ReplayObserver(const ReplayOptions& options, HeadlessHost& host,
                               const Services& services, std::ostream* trace)
    : options_(options), host_(host), services_(services), trace_(trace) {}

void ReplayObserver::levelStarted(const GameState& state, std::string_view levelFile) {
  if (trace_ != nullptr) {
    Json record;
    record["event"] = "level";
    record["pass"] = passesPlayed_;
    record["file"] = cp437ToUtf8(levelFile);
    record["next"] = cp437ToUtf8(state.levelFileName);
    Json params = Json::array();
    for (const MonsterParameters& monster : state.monsterParameters) {
      params.push_back(monster.directionRange);
      params.push_back(monster.chaseRange);
    }
    record["params"] = params;
    addFigures(record, state);
    *trace_ << record.dump() << '\n';
  }
  if (!firstLevelShown_) {
    firstLevelShown_ = true;
    takeShots(0);
  }
}

void ReplayObserver::passStarting() {
  if (passesPlayed_ >= options_.maxPasses) {
    throw PassLimitReached{passesPlayed_};
  }
  ++passesPlayed_;
  while (nextKey_ < options_.keys.size() && options_.keys[nextKey_].pass <= passesPlayed_) {
    host_.pressKey(options_.keys[nextKey_].keyString);
    ++nextKey_;
  }
}

void ReplayObserver::passEnded(const GameState& state, std::uint64_t delaySteps) {
  if (trace_ != nullptr) {
    Json record;
    record["event"] = "pass";
    record["pass"] = passesPlayed_;
    record["key"] = keyNameOf(state.keyString);
    addFigures(record, state);
    record["delay"] = delaySteps;
    *trace_ << record.dump() << '\n';
  }
  takeShots(passesPlayed_);
}

void ReplayObserver::gameEnded(Outcome outcome) {
  if (trace_ != nullptr) {
    Json record;
    record["event"] = "end";
    record["pass"] = passesPlayed_;
    record["outcome"] = outcome == Outcome::Won ? "won" : "lost";
    *trace_ << record.dump() << '\n';
  }
}

void ReplayObserver::runtimeErrorRaised(int code) {
  if (trace_ != nullptr) {
    Json record;
    record["event"] = "error";
    record["pass"] = passesPlayed_;
    record["code"] = code;
    record["message"] = cp437ToUtf8(errorMessage(code));
    *trace_ << record.dump() << '\n';
  }
}

void ReplayObserver::writeLimitRecord() {
  if (trace_ != nullptr) {
    Json record;
    record["event"] = "limit";
    record["pass"] = passesPlayed_;
    *trace_ << record.dump() << '\n';
  }
}

void ReplayObserver::takeShots(int pass) {
  for (const ScheduledShot& shot : options_.shots) {
    if (shot.pass == pass) {
      const std::string error = writePng(shot.file, services_.screen.frame);
      if (!error.empty()) {
        shotErrors_.push_back("--shot " + std::to_string(pass) + ": " + error);
      }
    }
  }
}

}  // namespace duomaze
