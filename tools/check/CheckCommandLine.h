#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace duomaze {

struct CheckOptions {
  std::filesystem::path level = "lvl01.dat";
  int playtestGames = 0;  // 0: no playtest
};

// What the command line asks for: options to run, a text to print and exit 0 with (--help),
// or an error naming the argument (exit status 2).
struct ParsedCheckCommandLine {
  std::optional<CheckOptions> options;
  std::string helpText;
  std::string error;
};

[[nodiscard]] ParsedCheckCommandLine parseCheckCommandLine(int argc, const char* const* argv);

}  // namespace duomaze
