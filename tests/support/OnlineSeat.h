#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Replay.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace duomaze::testing_support {

// A seat of a room: duomaze-replay --server with its own key script and trace, in `scratch`.
class OnlineSeat {
 public:
  OnlineSeat(const TempFolder& scratch, const std::string& name,
             const std::vector<std::string>& arguments, const std::string& keys)
      : trace_(scratch.path() / (name + ".jsonl")) {
    std::vector<std::string> command{DUOMAZE_REPLAY_PATH, "--dir", DUOMAZE_GAME_DIR, "--trace",
                                     trace_.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    if (!keys.empty()) {
      command.emplace_back("--keys");
      command.push_back(scratch.write(name + ".keys", keys).string());
    }
    process_.emplace(command, scratch.path() / (name + ".out"), scratch.path() / (name + ".err"));
  }
  ChildProcess& process() { return *process_; }
  [[nodiscard]] std::string trace() const { return readWholeFile(trace_); }

 private:
  std::filesystem::path trace_;
  std::optional<ChildProcess> process_;
};

// The code of the room a --create seat made, as the protocol spells it (8 characters), once it
// wrote "room XXXX-XXXX" on standard error; empty when it did not within the time.
inline std::string createdRoomCode(OnlineSeat& creator, std::chrono::milliseconds timeout) {
  const std::string line = creator.process().waitForErrorLine("room ", timeout);
  std::smatch code;
  if (!std::regex_match(line, code, std::regex("room ([2-9A-HJ-NP-Z]{4})-([2-9A-HJ-NP-Z]{4})"))) {
    return {};
  }
  return code[1].str() + code[2].str();
}

inline std::string serverUrl(ServerProcess& server) {
  return "ws://127.0.0.1:" + std::to_string(server.port()) + "/";
}

}  // namespace duomaze::testing_support
