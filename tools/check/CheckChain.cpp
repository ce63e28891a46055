/*
 * Walks the chain of level files that starts at a given level. Each file is checked with
 * checkLevelBytes, and the next level named by its model is looked up in the first level's folder.
 * The walk stops at the first of these: an unreadable file, a level whose model fails to load, an
 * empty next name, a next level that cannot be found or opened, or a level already visited. A
 * LevelContext records which level placed each figure, and each later check sees it.
 * formatFindings prints every error, then every warning, each level in chain order sorted by line,
 * and ends with a count summary.
 */
#include "check/CheckChain.h"

#include <algorithm>

#include "check/CheckLevel.h"
#include "check/Reach.h"
#include "check/Wording.h"
#include "fileio/ReadInputFile.h"
#include "screen/Files.h"
#include "screen/RuntimeError.h"

namespace duomaze {

namespace fs = std::filesystem;

namespace {

std::string blanksHint(const std::string& name) {
  // For a name like " b.lvl", the blank is part of the file name and may be why the lookup failed.
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) {
    return " (the name's leading and trailing blanks belong to it)";
  }
  return "";
}

// A level is 28 lines of at most 32767 characters: far less than this. The cap keeps a huge
// file from taking the checker's memory and time.
constexpr std::size_t kLevelFileMaxBytes = std::size_t{16} * 1024 * 1024;

std::optional<LevelCheck> checkFile(const fs::path& path, CheckedLevel& level,
                                    const LevelContext& context) {
  const InputFileText file = readInputFile(path, kLevelFileMaxBytes);
  if (file.failure == InputFileFailure::None) {
    return checkLevelBytes(file.text, context);
  }
  std::string message = "cannot read the file: " + file.error;
  // The game opens only regular files; a named pipe, a device or a folder is its access error.
  if (file.failure == InputFileFailure::NotAFile) {
    message += "; " + stopsWith(kPathFileAccessError, "when it loads this level");
  }
  level.findings.push_back({0, Severity::Error, std::move(message)});
  return std::nullopt;
}

// Where the chain goes after a level; records at its line 1 why it goes nowhere.
std::optional<fs::path> nextLevelPath(const fs::path& folder, const std::string& name,
                                      CheckedLevel& level) {
  const std::string finished = "when this level is finished";
  try {
    std::optional<fs::path> path = lookUpFile(folder, name);
    // The game opens only regular files (a link to one is fine): a dangling link is a file not
    // found, and a named pipe, device or socket the access error. Opening one here would wait
    // for ever on a pipe without a writer.
    std::error_code error;
    // Status follows links, so a dangling link reads as not found. A status error gives a type for
    // which exists is false, so it is also reported as not found.
    const fs::file_status status = path ? fs::status(*path, error) : fs::file_status();
    if (path && fs::exists(status) && !fs::is_regular_file(status)) {
      // Thrown so the catch below words this like the access errors lookUpFile itself throws.
      throw RuntimeError(kPathFileAccessError);
    }
    if (path && !fs::exists(status)) {
      path.reset();
    }
    if (!path) {
      level.findings.push_back({1, Severity::Error,
                                "the next level " + shownText(name) + " does not exist" +
                                    blanksHint(name) + "; " + stopsWith(kFileNotFound, finished)});
    }
    return path;
  } catch (const RuntimeError& failure) {
    level.findings.push_back({1, Severity::Error,
                              "the next level " + shownText(name) + " cannot be opened; " +
                                  stopsWith(failure.code(), finished)});
    return std::nullopt;
  }
}

// weakly_canonical resolves links and dot segments, so two spellings of one file compare equal in
// loop detection. If it fails, the lexically normal path is used instead.
fs::path identityOf(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

}  // namespace

ChainCheck checkChain(const fs::path& firstLevel) {
  // A first level named without a folder is looked up in ".", and later names are shown relative
  // to it, so ./b.lvl is shown as b.lvl.
  const bool bareName = !firstLevel.has_parent_path();
  const fs::path folder = bareName ? fs::path(".") : firstLevel.parent_path();
  const auto display = [&](const fs::path& path) {
    return (bareName ? path.lexically_relative(".") : path).string();
  };

  ChainCheck chain;
  LevelContext context;
  std::vector<fs::path> visited;
  fs::path path = firstLevel;
  std::string displayName = firstLevel.string();
  for (;;) {
    // Only one level is added per pass, so this reference stays valid for the rest of the pass.
    CheckedLevel& level = chain.levels.emplace_back();
    level.path = path;
    level.displayName = displayName;
    // visited stays index-aligned with chain.levels, and the loop message depends on that to name
    // levels.
    visited.push_back(identityOf(path));
    std::optional<LevelCheck> check = checkFile(path, level, context);
    if (!check) {
      break;
    }
    level.findings.insert(level.findings.end(), check->findings.begin(), check->findings.end());
    level.model = std::move(check->model);
    if (!level.model) {
      break;  // the game stops while loading this level
    }
    for (std::size_t figure = 0; figure < kFigureCount; ++figure) {
      // The last level holding a figure's marker is recorded. Later levels' checks receive it
      // through context.
      if (!cellsOfKind(level.model->grid, kFigureMarkers[figure]).empty()) {
        context.placedBy[figure] = displayName;
      }
    }
    const std::string& next = level.model->nextLevelName;
    if (next.empty()) {
      break;  // the last level: its exit wins the game
    }
    const std::optional<fs::path> nextPath = nextLevelPath(folder, next, level);
    if (!nextPath) {
      break;
    }
    // Example: a -> b -> c -> b. When c names b, the match is at index 1. The loop text becomes "b
    // -> c -> " and closes with b, giving "(b -> c -> b)".
    const auto seen = std::find(visited.begin(), visited.end(), identityOf(*nextPath));
    if (seen != visited.end()) {
      std::string loop;
      for (auto step = seen; step != visited.end(); ++step) {
        loop += chain.levels[static_cast<std::size_t>(step - visited.begin())].displayName + " -> ";
      }
      level.findings.push_back(
          {1, Severity::Error,
           "the next level " + shownText(next) + " closes a loop (" + loop +
               chain.levels[static_cast<std::size_t>(seen - visited.begin())].displayName +
               "): the game never reaches a last level and cannot be won"});
      break;
    }
    path = *nextPath;
    displayName = display(*nextPath);
  }
  return chain;
}

namespace {

// Sums across all levels of the chain, whether or not the walk stopped early.
int countOfSeverity(const ChainCheck& chain, Severity severity) {
  int count = 0;
  for (const CheckedLevel& level : chain.levels) {
    count +=
        static_cast<int>(std::count_if(level.findings.begin(), level.findings.end(),
                                       [&](const Finding& f) { return f.severity == severity; }));
  }
  return count;
}

void appendFindings(const ChainCheck& chain, Severity severity, std::string& text) {
  for (const CheckedLevel& level : chain.levels) {
    std::vector<Finding> findings;
    std::copy_if(level.findings.begin(), level.findings.end(), std::back_inserter(findings),
                 [&](const Finding& f) { return f.severity == severity; });
    // stable_sort keeps findings on one line in their recorded order. Line-0 file findings come
    // first.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    for (const Finding& finding : findings) {
      text += level.displayName;
      if (finding.line > 0) {
        text += ":" + std::to_string(finding.line);
      }
      text += severity == Severity::Error ? ": error: " : ": warning: ";
      text += finding.message + "\n";
    }
  }
}

}  // namespace

int errorCount(const ChainCheck& chain) {
  return countOfSeverity(chain, Severity::Error);
}

int warningCount(const ChainCheck& chain) {
  return countOfSeverity(chain, Severity::Warning);
}

std::string formatFindings(const ChainCheck& chain) {
  std::string text;
  appendFindings(chain, Severity::Error, text);
  appendFindings(chain, Severity::Warning, text);
  // The summary counts errors, warnings and level files, worded by countOf.
  text += countOf(errorCount(chain), "error") + " and " + countOf(warningCount(chain), "warning") +
          " in " + countOf(static_cast<int>(chain.levels.size()), "level file") + "\n";
  return text;
}

}  // namespace duomaze
