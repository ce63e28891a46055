#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "check/Findings.h"
#include "check/LevelModel.h"

namespace duomaze {

struct CheckedLevel {
  std::filesystem::path path;
  std::string displayName;  // how reports name the file
  std::vector<Finding> findings;
  std::optional<LevelModel> model;  // when the game can load the file
};

// The levels in the order the game plays them, as far as it gets.
struct ChainCheck {
  std::vector<CheckedLevel> levels;
};

// Checks the level file and the levels it leads to. Next-level names are looked up in the
// first file's folder, as the game looks them up in the folder it runs in.
[[nodiscard]] ChainCheck checkChain(const std::filesystem::path& firstLevel);

[[nodiscard]] int errorCount(const ChainCheck& chain);
[[nodiscard]] int warningCount(const ChainCheck& chain);

// Findings as a compiler gives them, "file:line: error: text", errors first, then a summary
// line.
[[nodiscard]] std::string formatFindings(const ChainCheck& chain);

}  // namespace duomaze
