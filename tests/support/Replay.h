/*
 * Runs the duomaze-replay program through a shell and gathers what it leaves: exit status, console
 * output, error output and the parsed trace. runReplay builds one command line in which every word
 * goes through shellQuoted, redirects each stream to a file in the scratch folder, then reads
 * those files back with readWholeFile once std::system returns.
 */
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace duomaze::testing_support {

// status stays -1 when the shell did not report a normal exit, such as an end by signal.
struct ReplayRun {
  int status = -1;
  std::string console;
  std::string errors;
  std::vector<nlohmann::json> trace;
};

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Single quotes keep every character literal, and each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
inline std::string shellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// The records of a trace written as JSON Lines, one object a line.
inline std::vector<nlohmann::json> traceRecords(const std::string& text) {
  std::vector<nlohmann::json> records;
  std::istringstream lines(text);
  // A missing or empty trace gives no records, and a line that is not JSON makes parse throw.
  for (std::string line; std::getline(lines, line);) {
    records.push_back(nlohmann::json::parse(line));
  }
  return records;
}

// Runs duomaze-replay with the arguments, a key script and a trace file of its own, in the
// working folder when one is given.
inline ReplayRun runReplay(const TempFolder& scratch, std::vector<std::string> arguments,
                           const std::string& keyScript = "",
                           const std::filesystem::path& workingFolder = {}) {
  const std::filesystem::path trace = scratch.path() / "trace.jsonl";
  const std::filesystem::path out = scratch.path() / "stdout.txt";
  const std::filesystem::path err = scratch.path() / "stderr.txt";
  if (!keyScript.empty()) {
    arguments.emplace_back("--keys");
    arguments.push_back(scratch.write("keys.txt", keyScript).string());
  }
  // The cd runs in the same shell, and && keeps the replay from running when it fails.
  std::string command = workingFolder.empty() ? "" : "cd " + shellQuoted(workingFolder) + " && ";
  command += shellQuoted(DUOMAZE_REPLAY_PATH) + " --trace " + shellQuoted(trace);
  for (const std::string& argument : arguments) {
    command += " " + shellQuoted(argument);
  }
  command += " >" + shellQuoted(out) + " 2>" + shellQuoted(err) + " </dev/null";
  ReplayRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.console = readWholeFile(out);
  run.errors = readWholeFile(err);
  run.trace = traceRecords(readWholeFile(trace));
  return run;
}

// Joined with a plain slash, so "levels" gives DUOMAZE_TEST_DATA_DIR/levels.
inline std::string testData(const std::string& folder) {
  return std::string(DUOMAZE_TEST_DATA_DIR) + "/" + folder;
}

}  // namespace duomaze::testing_support
