#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/RunGame.h"
#include "record/KeyScript.h"
#include "transport/SeatRequest.h"

namespace duomaze {

struct ScheduledShot {
  int pass = 0;  // 0: right after the first level is drawn
  std::filesystem::path file;
};

struct ReplayOptions {
  std::optional<std::filesystem::path> dir;  // --dir; else the game folder search decides
  std::vector<std::string> speedLines{"0"};
  // --level, else the key script's "#@ level" line, else the head of the chain.
  std::string startLevel = kFirstLevel;
  std::vector<ScriptedKey> keys;
  // Where the recorded run was stopped from outside (the window closed, a signal): the replay
  // stops at the same point.
  std::optional<RecordedEnd> stopAt;
  int maxPasses = 100000;
  std::optional<std::filesystem::path> trace;
  std::vector<ScheduledShot> shots;
  std::optional<std::filesystem::path> finalShot;
  // Presses of the key script go to the room's server instead of the keyboard buffer; the
  // presses the server filed come back into it.
  std::optional<SeatRequest> online;
};

// What the command line asks for: options to run, a text to print and exit 0 with (--help),
// or an error naming the argument (exit status 2).
struct ParsedCommandLine {
  std::optional<ReplayOptions> options;
  std::string helpText;
  std::string error;
};

[[nodiscard]] ParsedCommandLine parseReplayCommandLine(int argc, const char* const* argv);

}  // namespace duomaze
