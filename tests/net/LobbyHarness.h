#pragma once

// The lobby in a test: a virtual clock, connections that keep what the server sent them, the
// rooms' timers fired in the order they fall due, and key logs kept in memory.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "net/Lobby.h"
#include "net/Protocol.h"

namespace duomaze::testing_lobby {

using namespace std::chrono_literals;

struct MemoryLog {
  std::string text;
  int flushes = 0;
  int finishes = 0;
};

class MemoryKeyLogFile final : public KeyLogFile {
 public:
  explicit MemoryKeyLogFile(std::shared_ptr<MemoryLog> log) : log_(std::move(log)) {}
  void write(std::string_view lines) override { log_->text += lines; }
  void flush() override { ++log_->flushes; }
  void finish() override { ++log_->finishes; }

 private:
  std::shared_ptr<MemoryLog> log_;
};

inline const std::string kLevels(64, 'a');
inline const std::string kOtherLevels(64, 'b');

// Limits no test of the rooms comes near; the tests of the limits set the ones they test.
inline ServerLimits roomyLimits() {
  ServerLimits limits;
  limits.connectionsPerAddress = 4;
  limits.createsPerMinute = 1000;
  limits.joinsPerMinute = 1000;
  limits.pressesPerSecond = 100000;
  limits.messagesPerSecond = 100000;
  return limits;
}

struct Harness {
  Harness() = default;
  explicit Harness(ServerLimits limits, std::string codePrefix = {})
      : limitsInUse(std::move(limits)), codePrefixInUse(std::move(codePrefix)) {}

  ServerLimits limitsInUse = roomyLimits();
  std::string codePrefixInUse;
  // Where the rooms' key logs go instead of memory, when set.
  std::function<std::unique_ptr<KeyLogFile>(std::string_view code)> openKeyLog;
  ServerTime now = ServerTime{} + 1000h;
  std::map<std::string, std::shared_ptr<MemoryLog>> keyLogs;
  std::map<ConnectionId, std::vector<std::string>> inbox;
  std::set<ConnectionId> closedByServer;
  std::set<ConnectionId> breached;
  std::map<std::string, ServerTime> timers;
  std::vector<std::string> log;
  std::uint8_t nextByte = 0;
  ConnectionId nextConnection = 1;
  Lobby lobby{LobbySettings{[this] {
                              std::array<std::uint8_t, 16> bytes{};
                              for (std::uint8_t& byte : bytes) {
                                byte = nextByte++;
                              }
                              return bytes;
                            },
                            [this](std::string_view code) -> std::unique_ptr<KeyLogFile> {
                              if (openKeyLog) {
                                return openKeyLog(code);
                              }
                              auto memory = std::make_shared<MemoryLog>();
                              keyLogs[std::string(code)] = memory;
                              return std::make_unique<MemoryKeyLogFile>(memory);
                            },
                            limitsInUse, codePrefixInUse}};

  // Carries out what the lobby asked for; a closed connection is reported closed at once, as
  // the transport does when the socket is gone.
  void pump() {
    for (int round = 0; round < 100; ++round) {
      const std::vector<ServerAction> actions = lobby.takeActions();
      for (std::string& line : lobby.takeLogLines()) {
        log.push_back(std::move(line));
      }
      if (actions.empty()) {
        return;
      }
      std::vector<ConnectionId> closing;
      for (const ServerAction& action : actions) {
        switch (action.kind) {
          case ServerAction::Kind::Send:
            ASSERT_FALSE(closedByServer.contains(action.connection)) << action.text;
            inbox[action.connection].push_back(action.text);
            break;
          case ServerAction::Kind::Close:
            closedByServer.insert(action.connection);
            if (action.breach) {
              breached.insert(action.connection);
            }
            closing.push_back(action.connection);
            break;
          case ServerAction::Kind::Schedule:
            timers[action.room] = action.when;
            break;
          case ServerAction::Kind::Cancel:
            timers.erase(action.room);
            break;
        }
      }
      for (const ConnectionId id : closing) {
        lobby.closed(id, now);
      }
    }
    FAIL() << "the lobby kept asking for actions";
  }

  // Moves the clock to `until`, firing each room's timer at its time.
  void runUntil(ServerTime until) {
    for (int fired = 0; fired < 100000; ++fired) {
      auto due = timers.end();
      for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second <= until && (due == timers.end() || it->second < due->second)) {
          due = it;
        }
      }
      if (due == timers.end()) {
        now = until;
        return;
      }
      const std::string room = due->first;
      ASSERT_GE(due->second, now) << "a timer set in the past";
      now = due->second;
      timers.erase(due);
      lobby.roomDue(room, now);
      pump();
    }
    FAIL() << "timers kept firing";
  }
  void wait(ServerClock::duration span) { runUntil(now + span); }

  ConnectionId open(std::string_view address = "127.0.0.2") {
    const ConnectionId id = nextConnection++;
    lobby.opened(id, address, now);
    pump();
    return id;
  }
  void say(ConnectionId id, std::string_view text, bool binary = false) {
    lobby.received(id, text, binary, now);
    pump();
  }
  void drop(ConnectionId id) {
    lobby.closed(id, now);
    pump();
  }
  // Everything a connection received since the last call.
  std::vector<std::string> take(ConnectionId id) { return std::exchange(inbox[id], {}); }
};

// Two players in one room, both games ready: the pass clock runs from `now`.
struct Game {
  Harness& h;
  ConnectionId one = 0;
  ConnectionId two = 0;
  std::string code;
  std::string tokenOne;
  std::string tokenTwo;
  std::chrono::nanoseconds interval{};
  std::map<ConnectionId, int> hashed;

  static std::string field(const std::string& message, int index) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
      start = message.find(' ', start) + 1;
    }
    return message.substr(start, message.find(' ', start) - start);
  }

  Game(Harness& harness, const std::vector<std::string>& lines = {"1"},
       std::uint64_t steps = 150000, std::string_view create = "create", bool ready = true)
      : h(harness) {
    one = h.open();
    two = h.open("127.0.0.3");
    h.say(one, "hello 1 " + kLevels);
    h.say(one, create);
    const std::vector<std::string> answer = h.take(one);
    code = field(answer.at(0), 1);
    tokenOne = field(answer.at(0), 3);
    for (const std::string& line : lines) {
      h.say(one, line.empty() ? "line" : "line " + escapeLine(line));
    }
    h.say(two, "hello 1 " + kLevels);
    h.say(two, "join " + code);
    tokenTwo = field(h.inbox[two].at(0), 3);
    interval = std::max<std::chrono::nanoseconds>(10ms, std::chrono::nanoseconds(steps * 100));
    if (ready) {
      readyBoth(steps);
    }
  }
  void readyBoth(std::uint64_t steps = 150000) {
    h.say(one, "ready " + std::to_string(steps));
    h.say(two, "ready " + std::to_string(steps));
  }

  // Each seat sends the hash of every pass it received and has not hashed yet.
  void hashAll(ConnectionId id, std::string_view hash = "0badf00d", int levels = 1) {
    const std::vector<std::string> received = h.inbox[id];
    for (const std::string& message : received) {
      if (message.starts_with("pass ")) {
        const int pass = std::stoi(field(message, 1));
        if (pass > hashed[id]) {
          h.say(id, "hash " + std::to_string(pass) + " " + std::to_string(levels) + " " +
                        std::string(hash));
          hashed[id] = pass;
        }
      }
    }
  }
  // Lets `passes` intervals go by, both seats answering every pass.
  void play(int passes) {
    for (int i = 0; i < passes; ++i) {
      h.wait(interval);
      hashAll(one);
      hashAll(two);
    }
  }
};

// The messages starting with `prefix`.
inline std::vector<std::string> withPrefix(const std::vector<std::string>& messages,
                                           std::string_view prefix) {
  std::vector<std::string> found;
  for (const std::string& message : messages) {
    if (message.starts_with(prefix)) {
      found.push_back(message);
    }
  }
  return found;
}

}  // namespace duomaze::testing_lobby
