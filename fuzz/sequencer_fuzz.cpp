// The room sequencer, the lobby and its rooms over a virtual clock, fed an arbitrary sequence of
// messages, silences, lost links and new connections from two clients. Whatever they say, the
// server must not crash, every key log must read back as a key script the game takes (with its
// end line, its presses at most 12 a pass and within the passes it closed), and no press may be
// filed that no seat allowed to give it sent.
#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/KeyTable.h"
#include "net/Lobby.h"
#include "net/Protocol.h"
#include "net/SeatFilter.h"
#include "record/KeyScript.h"

namespace {

using namespace duomaze;
using namespace std::chrono_literals;

class MemoryKeyLog final : public KeyLogFile {
 public:
  explicit MemoryKeyLog(std::string& text) : text_(text) {}
  void write(std::string_view lines) override { text_ += lines; }
  void flush() override {}
  void finish() override {}

 private:
  std::string& text_;
};

// The input read as small numbers; zeros once it is spent.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  [[nodiscard]] bool spent() const { return at_ >= size_; }
  std::uint8_t next() { return spent() ? 0 : data_[at_++]; }  // NOLINT: the fuzzer's buffer
  std::string text(std::size_t most) {
    std::string taken;
    const std::size_t length = next() % (most + 1);
    for (std::size_t i = 0; i < length && !spent(); ++i) {
      taken += static_cast<char>(next());
    }
    return taken;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const std::string kLevels(64, 'a');
const std::string kTrace(64, 'c');

// The key strings a client may send: every key of the game's table, Escape and keys of neither
// seat.
std::vector<std::string> keyStrings() {
  std::vector<std::string> keys;
  keys.reserve(kKeyTable.size() + 4);
  for (const KeyStep& step : kKeyTable) {
    keys.emplace_back(step.keyString);
  }
  keys.emplace_back(kGiveUpKey);
  for (const char* name : {"f1", "z", "space"}) {
    if (const std::optional<std::string> key = keyStringFromName(name)) {
      keys.push_back(*key);
    }
  }
  return keys;
}

std::string word(const std::string& message, int index) {
  std::size_t start = 0;
  for (int i = 0; i < index && start != std::string::npos; ++i) {
    start = message.find(' ', start);
    start = start == std::string::npos ? start : start + 1;
  }
  if (start == std::string::npos) {
    return {};
  }
  return message.substr(start, message.find(' ', start) - start);
}

struct Client {
  std::optional<ConnectionId> connection;
  std::string address;
  // Where the server seated it, from its last `room` answer.
  std::string code;
  int seat = 0;
  int lastPass = 0;
  int hashedPass = 0;
};

struct RoomSeen {
  bool oneKeyboard = false;
  std::array<std::string, 2> tokens;
  // Per seat, how often it sent each key string while seated.
  std::array<std::map<std::string, int>, 2> sent;
  // The keys of each pass as the seats got them ("up w"): the same for both, every time.
  std::map<int, std::string> passes;
};

class World {
 public:
  World()
      : lobby_(LobbySettings{[this] {
                               std::array<std::uint8_t, 16> bytes{};
                               for (std::uint8_t& byte : bytes) {
                                 byte = nextByte_;
                                 nextByte_ = static_cast<std::uint8_t>(nextByte_ * 5 + 17);
                               }
                               return bytes;
                             },
                             [this](std::string_view code) -> std::unique_ptr<KeyLogFile> {
                               return std::make_unique<MemoryKeyLog>(logs_[std::string(code)]);
                             },
                             ServerLimits{}}) {
    clients_[0].address = "127.0.0.2";
    clients_[1].address = "127.0.0.3";
  }

  void step(Bytes& in) {
    const std::uint8_t op = in.next();
    Client& client = clients_.at(op >> 7U);
    switch (op % 16) {
      case 9:
        wait(std::chrono::milliseconds(in.next() * 10));
        break;
      case 10:
        wait(std::chrono::seconds(in.next()));
        break;
      case 11:
        wait(std::chrono::minutes(in.next() % 16));
        break;
      case 12:
        if (client.connection) {
          const ConnectionId id = *client.connection;
          forget(id);
          lobby_.closed(id, now_);
          pump();
        }
        break;
      case 13:
        if (!client.connection) {
          client.connection = nextConnection_++;
          lobby_.opened(*client.connection, client.address, now_);
          pump();
        }
        break;
      case 14:
        for (Client& each : clients_) {
          hashUpTo(each, each.lastPass, "0badf00d");
        }
        break;
      case 15:
        say(client, in.text(8), true);
        break;
      default:
        say(client, message(client, in), false);
        break;
    }
  }

  void finish() {
    lobby_.stop(now_);
    pump();
    for (const auto& [code, text] : logs_) {
      check(code, text);
    }
  }

 private:
  std::string message(Client& client, Bytes& in) {
    const std::uint8_t kind = in.next();
    const std::string pick = in.next() % 2 == 0 ? clients_[0].code : clients_[1].code;
    const std::string code = pick.empty() ? "23456789" : pick;
    switch (kind % 14) {
      case 0:
        return "hello 1 " + (in.next() % 8 == 0 ? std::string(64, 'b') : kLevels);
      case 1:
        return in.next() % 2 == 0 ? "create" : "create one-keyboard";
      case 2:
        return "join " + code;
      case 3: {
        const auto seen = rooms_.find(code);
        const std::string token =
            seen == rooms_.end() ? std::string(32, 'f') : seen->second.tokens.at(in.next() % 2);
        return "rejoin " + code + " " + (token.empty() ? std::string(32, 'f') : token) + " " +
               std::to_string(std::max(1, client.lastPass + 1 - in.next() % 4));
      }
      case 4:
        return "line" + (in.next() % 2 == 0 ? "" : " " + escapeLine(in.text(6)));
      case 5:
        return "ready " + std::to_string(in.next() % 4 == 0 ? 100001 : 100000);
      case 6:
      case 7:
      case 8: {
        const std::string& key = keys_.at(in.next() % keys_.size());
        if (!client.code.empty() && client.seat >= 1 && client.seat <= 2) {
          ++rooms_[client.code].sent.at(static_cast<std::size_t>(client.seat - 1))[key];
        }
        return "key " + keyNameOf(key);
      }
      case 9: {
        const int pass = client.hashedPass + 1;
        client.hashedPass = pass;
        return "hash " + std::to_string(pass) + " 1 " +
               (in.next() % 16 == 0 ? "00000001" : "0badf00d");
      }
      case 10:
        return "end " + std::to_string(client.lastPass) + " 1 " +
               (in.next() % 2 == 0 ? "won" : "lost") + " " + kTrace;
      case 11:
        return "ping";
      case 12:
        return "leave";
      default:
        return in.text(24);
    }
  }

  void hashUpTo(Client& client, int pass, const std::string& hash) {
    while (client.connection && client.hashedPass < pass) {
      ++client.hashedPass;
      say(client, "hash " + std::to_string(client.hashedPass) + " 1 " + hash, false);
    }
  }

  void say(Client& client, const std::string& text, bool binary) {
    if (!client.connection) {
      return;
    }
    lobby_.received(*client.connection, text, binary, now_);
    pump();
  }

  void wait(ServerClock::duration span) {
    const ServerTime until = now_ + span;
    for (int fired = 0; fired < 100000; ++fired) {
      auto due = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second <= until && (due == timers_.end() || it->second < due->second)) {
          due = it;
        }
      }
      if (due == timers_.end()) {
        break;
      }
      const std::string room = due->first;
      now_ = std::max(now_, due->second);
      timers_.erase(due);
      lobby_.roomDue(room, now_);
      pump();
    }
    now_ = std::max(now_, until);
  }

  Client* clientOf(ConnectionId id) {
    for (Client& client : clients_) {
      if (client.connection == id) {
        return &client;
      }
    }
    return nullptr;
  }

  void forget(ConnectionId id) {
    if (Client* client = clientOf(id)) {
      *client = Client{std::nullopt, client->address, {}, 0, 0, 0};
    }
  }

  void heard(ConnectionId id, const std::string& text) {
    Client* client = clientOf(id);
    if (client == nullptr) {
      return;
    }
    const std::string verb = word(text, 0);
    if (verb == "room") {
      client->code = word(text, 1);
      client->seat = std::stoi(word(text, 2));
      RoomSeen& room = rooms_[client->code];
      room.tokens.at(static_cast<std::size_t>(client->seat - 1)) = word(text, 3);
      room.oneKeyboard = text.ends_with(" one-keyboard");
    } else if (verb == "pass") {
      client->lastPass = std::stoi(word(text, 1));
      const std::size_t keys = text.find(' ', 5);
      const std::string given = keys == std::string::npos ? "" : text.substr(keys + 1);
      const auto [known, added] = rooms_[client->code].passes.emplace(client->lastPass, given);
      if (!added && known->second != given) {
        __builtin_trap();  // a pass told differently to a seat, or again
      }
    } else if (verb == "start") {
      // Hashes go from the pass the server names.
      client->hashedPass = std::stoi(word(text, 2)) - 1;
    }
  }

  void pump() {
    for (int round = 0; round < 1000; ++round) {
      std::vector<ServerAction> actions = lobby_.takeActions();
      for (const std::string& line : lobby_.takeLogLines()) {
        if (line.empty() || line.find('\n') != std::string::npos) {
          __builtin_trap();  // the operator's log is one line per event
        }
      }
      if (actions.empty()) {
        return;
      }
      std::vector<ConnectionId> closing;
      for (const ServerAction& action : actions) {
        switch (action.kind) {
          case ServerAction::Kind::Send:
            heard(action.connection, action.text);
            break;
          case ServerAction::Kind::Close:
            closing.push_back(action.connection);
            break;
          case ServerAction::Kind::Schedule:
            timers_[action.room] = action.when;
            break;
          case ServerAction::Kind::Cancel:
            timers_.erase(action.room);
            break;
        }
      }
      for (const ConnectionId id : closing) {
        forget(id);
        lobby_.closed(id, now_);
      }
    }
    __builtin_trap();  // the lobby kept asking for actions
  }

  // A key log reads back as the game's key script and files only what a seat could give.
  void check(const std::string& code, const std::string& text) const {
    const KeyScript script = parseKeyScript(text);
    if (!script.error.empty() || !script.end || !script.speed) {
      __builtin_trap();
    }
    // Seat 1 types at most 64 lines.
    if (splitSpeedLines(*script.speed).size() > 64) {
      __builtin_trap();
    }
    const auto seen = rooms_.find(code);
    std::map<std::string, int> filed;
    std::map<int, std::size_t> perPass;
    int lastPass = 1;
    for (const ScriptedKey& press : script.presses) {
      if (press.pass < lastPass || press.pass > script.end->passes ||
          ++perPass[press.pass] > kMaxKeysPerPass ||
          *keyStringFromName(keyNameOf(press.keyString)) != press.keyString) {
        __builtin_trap();
      }
      lastPass = press.pass;
      ++filed[press.keyString];
    }
    // What the seats were told of each pass is what the key log holds for it.
    std::map<int, std::string> logged;
    for (const ScriptedKey& press : script.presses) {
      std::string& keys = logged[press.pass];
      keys += (keys.empty() ? "" : " ") + keyNameOf(press.keyString);
    }
    if (seen != rooms_.end()) {
      for (const auto& [pass, keys] : seen->second.passes) {
        const auto found = logged.find(pass);
        if (keys != (found == logged.end() ? "" : found->second)) {
          __builtin_trap();
        }
      }
    }
    for (const auto& [key, count] : filed) {
      int mayHaveSent = 0;
      for (int seat = 1; seen != rooms_.end() && seat <= 2; ++seat) {
        if (seatMayGive(seat, key, seen->second.oneKeyboard)) {
          const auto& sent = seen->second.sent.at(static_cast<std::size_t>(seat - 1));
          const auto times = sent.find(key);
          mayHaveSent += times == sent.end() ? 0 : times->second;
        }
      }
      if (count > mayHaveSent) {
        __builtin_trap();  // a press filed that no seat allowed to give it sent
      }
    }
  }

  std::uint8_t nextByte_ = 1;
  std::map<std::string, std::string> logs_;
  Lobby lobby_;
  ServerTime now_ = ServerTime{} + 1000h;
  std::array<Client, 2> clients_;
  std::map<std::string, RoomSeen> rooms_;
  std::map<std::string, ServerTime> timers_;
  ConnectionId nextConnection_ = 1;
  const std::vector<std::string> keys_ = keyStrings();
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  World world;
  // Both clients connected at first: most inputs start with a hello.
  for (const int open : {13, 13 | 128}) {
    const std::array<std::uint8_t, 1> op{static_cast<std::uint8_t>(open)};
    Bytes opening(op.data(), op.size());
    world.step(opening);
  }
  for (int steps = 0; steps < 4096 && !in.spent(); ++steps) {
    world.step(in);
  }
  world.finish();
  return 0;
}
