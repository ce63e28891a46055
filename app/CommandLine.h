#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "transport/SeatRequest.h"

namespace CLI {
class App;
}  // namespace CLI

namespace duomaze {

struct AppOptions {
  // What is typed at the speed prompt, as the player would type it; \n separates lines.
  std::optional<std::string> speed;
  std::optional<std::filesystem::path> dir;
  // The level of the game folder the game starts at (--level); the head of the chain if unset.
  std::optional<std::string> level;
  bool fullScreen = false;
  bool exitAtOnce = false;
  // The start-up console in the window (true) or on the terminal.
  bool consoleInWindow = true;
  // The whole game in the terminal, drawn in half blocks (--terminal).
  bool terminal = false;
  std::optional<std::filesystem::path> record;
  std::optional<std::filesystem::path> trace;
  // The built-in keys that keys.conf applies over.
  std::string keysPreset = "classic";
  // The picture only at whole multiples of its size.
  bool integerScale = false;
  // The key that pauses the game, as keys.conf names keys.
  std::string pauseKey = "Pause";
  // Print the keys in force in keys.conf's format instead of playing.
  bool printKeys = false;
  // --server with --create or --join: one seat of an online room.
  std::optional<SeatRequest> online;
};

// Declares every option of duomaze on `app`, writing into `options`.
void addAppOptions(CLI::App& app, AppOptions& options);

// What the command line asks for: options to run with, a text to print and exit 0 with
// (--help, --version), or one line naming what is wrong (exit status 2).
struct ParsedAppCommandLine {
  std::optional<AppOptions> options;
  std::string printText;
  std::string error;
};

[[nodiscard]] ParsedAppCommandLine parseAppCommandLine(int argc, const char* const* argv);

// The folder the game runs in: --dir when given, else the current folder when it holds the first
// level, else the installed game folder (see GameFolder.h).
[[nodiscard]] std::filesystem::path chooseGameFolder(const AppOptions& options);

}  // namespace duomaze
