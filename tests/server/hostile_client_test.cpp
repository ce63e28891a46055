// Strangers on loopback attack a real duomaze-server while a room plays next door: malformed
// and oversized frames, the wrong subprotocol, a frame left half sent, floods of rooms, joins,
// connections and presses, guessed codes and a seat token taken to another room. Each attacker
// gets its one line or loses its connection; the server stays up, the room next door keeps its
// pass clock (its lateness during each attack is printed: scripts/measure-hostile-server), and
// nothing reaches a key log that should not.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/Replay.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"
#include "support/WebSocketClient.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_support::readWholeFile;
using testing_support::ServerProcess;
using testing_support::TempFolder;
using testing_support::WebSocketClient;
using Clock = std::chrono::steady_clock;

const std::string kHello = "hello 1 " + std::string(64, 'a');
// The room next door: a pass every 50 ms, so that a test machine busy elsewhere does not hold
// its seats back the 10 passes that pause a room.
constexpr auto kInterval = 50ms;
// Each attack is watched for at least this long: what it left behind counts too.
constexpr auto kWatch = 500ms;

// A room of two seats from 127.0.0.1 that plays on a thread of its own, answering every pass
// at once and pinging twice a second, and notes when each pass reached seat 1.
class RoomNextDoor {
 public:
  explicit RoomNextDoor(std::uint16_t port) {
    if (!seat1_.open(port) || !seat2_.open(port)) {
      return;
    }
    seat1_.sendText(kHello);
    seat1_.sendText("create");
    const auto created = seat1_.waitFor("room ");
    if (!created) {
      return;
    }
    code_ = created->substr(5, 8);
    seat2_.sendText(kHello);
    seat2_.sendText("join " + code_);
    if (!seat2_.waitFor("room ") || !seat1_.waitFor("joined")) {
      return;
    }
    seat1_.sendText("ready 500000");
    seat2_.sendText("ready 500000");
    started_ = seat1_.waitFor("start ").has_value() && seat2_.waitFor("start ").has_value();
    if (started_) {
      thread_ = std::thread([this] { play(); });
    }
  }
  ~RoomNextDoor() { finish(); }
  RoomNextDoor(const RoomNextDoor&) = delete;
  RoomNextDoor& operator=(const RoomNextDoor&) = delete;
  RoomNextDoor(RoomNextDoor&&) = delete;
  RoomNextDoor& operator=(RoomNextDoor&&) = delete;

  [[nodiscard]] bool started() const { return started_; }
  [[nodiscard]] const std::string& code() const { return code_; }

  // Stops playing. Then: the passes seen with their arrival times, and what went wrong, if
  // anything.
  void finish() {
    stopping_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  [[nodiscard]] const std::vector<std::pair<int, Clock::time_point>>& arrivals() const {
    return arrivals_;
  }
  [[nodiscard]] const std::string& problem() const { return problem_; }

 private:
  void play() {
    std::array<int, 2> last{};
    std::array<WebSocketClient*, 2> seats{&seat1_, &seat2_};
    auto nextPing = Clock::now();
    for (int round = 0; round < 10'000'000 && !stopping_ && problem_.empty(); ++round) {
      if (Clock::now() >= nextPing) {
        seat1_.sendText("ping");
        seat2_.sendText("ping");
        nextPing += 500ms;
      }
      for (std::size_t seat = 0; seat < seats.size(); ++seat) {
        // Both seats get each pass at once: waiting on one, the other's comes right after.
        const auto text = seats[seat]->readText(3ms);
        if (!text) {
          continue;
        }
        const Clock::time_point when = Clock::now();
        if (text->rfind("pass ", 0) != 0) {
          problem_ = "seat " + std::to_string(seat + 1) + " got " + *text;
          break;
        }
        const int number = std::stoi(text->substr(5));
        if (number != last[seat] + 1 || *text != "pass " + std::to_string(number)) {
          problem_ = "seat " + std::to_string(seat + 1) + " got " + *text + " after pass " +
                     std::to_string(last[seat]);
          break;
        }
        last[seat] = number;
        seats[seat]->sendText("hash " + std::to_string(number) + " 1 0000beef");
        if (seat == 0) {
          arrivals_.emplace_back(number, when);
        }
      }
    }
  }

  WebSocketClient seat1_;
  WebSocketClient seat2_;
  std::string code_;
  bool started_ = false;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
  std::vector<std::pair<int, Clock::time_point>> arrivals_;
  std::string problem_;
};

// A client from its own loopback address that has said hello.
struct Stranger {
  WebSocketClient client;
  bool opened = false;
  Stranger(std::uint16_t port, const std::string& address, bool greet = true) {
    client.connectFrom(address);
    opened = client.open(port);
    if (opened && greet) {
      client.sendText(kHello);
    }
  }
};

// What one attack left behind, for the checks after it.
struct AttackContext {
  std::uint16_t port;
  std::string roomCode;
};

struct Attack {
  std::string name;
  std::function<void(const AttackContext&)> run;
};

// The refusal line a stranger got, or what it got instead.
std::string refusalOf(WebSocketClient& client) {
  return client.waitFor("refused ", 3s).value_or("nothing");
}

void expectDroppedForBreach(WebSocketClient& client, const std::string& what) {
  EXPECT_EQ(client.waitForClose(3s), 1008) << what;
}

const std::vector<Attack>& attacks() {
  static const std::vector<Attack> all = {
      // What the room's clock does with nobody attacking: the figures below compare with it.
      {"no attack", [](const AttackContext&) {}},
      {"oversized frames",
       [](const AttackContext& c) {
         for (const std::size_t size : {std::size_t{129}, std::size_t{1} << 20}) {
           Stranger s(c.port, "127.0.0.2");
           s.client.sendText("key " + std::string(size, 'a'));
           expectDroppedForBreach(s.client, std::to_string(size) + " bytes");
         }
       }},
      {"binary frames",
       [](const AttackContext& c) {
         Stranger s(c.port, "127.0.0.2");
         s.client.sendFrame(WebSocketClient::kBinary, "create");
         expectDroppedForBreach(s.client, "binary");
       }},
      {"invalid UTF-8",
       [](const AttackContext& c) {
         Stranger s(c.port, "127.0.0.2");
         s.client.sendText("join \xff\xfe\xc3\x28");
         EXPECT_TRUE(s.client.waitForEnd(3s));
       }},
      {"wrong subprotocol",
       [](const AttackContext& c) {
         for (const char* protocol : {"duomaze.2", "chat", ""}) {
           WebSocketClient client;
           client.connectFrom("127.0.0.2");
           std::string response;
           EXPECT_FALSE(client.open(c.port, "/play", protocol, &response)) << protocol;
         }
       }},
      {"half a frame, then silence",
       [](const AttackContext& c) {
         // Before hello and after it: the hello's time ends the one, the idle policy the other.
         Stranger early(c.port, "127.0.0.2", false);
         Stranger late(c.port, "127.0.0.2");
         for (Stranger* s : {&early, &late}) {
           // A masked text frame of 100 bytes, of which 10 come; nothing is read meanwhile.
           s->client.sendRaw(std::string("\x81\xE4\0\0\0\0", 6) + std::string(10, 'a'));
         }
         std::this_thread::sleep_for(3s);
         EXPECT_EQ(refusalOf(early.client), "refused no hello within 1 s");
         EXPECT_TRUE(late.client.waitForEnd(1500ms)) << "after hello";
       }},
      {"a flood of rooms",
       [](const AttackContext& c) {
         std::vector<std::string> answers;
         for (int i = 0; i < 7; ++i) {
           Stranger s(c.port, "127.0.0.3");
           s.client.sendText("create");
           const auto answer = s.client.readText(3s);
           answers.push_back(answer ? answer->substr(0, answer->rfind("room ", 0) == 0 ? 5 : 99)
                                    : "nothing");
         }
         EXPECT_EQ(answers,
                   (std::vector<std::string>{
                       "room ", "room ", "room ", "room ", "room ",
                       "refused too many new rooms from your address, at most 5 a minute",
                       "refused too many new rooms from your address, at most 5 a minute"}));
       }},
      {"guessing codes",
       [](const AttackContext& c) {
         int noRoom = 0;
         int tooMany = 0;
         for (int i = 0; i < 12; ++i) {
           Stranger s(c.port, "127.0.0.4");
           s.client.sendText("join " + std::string("23456789ABCD").substr(i % 4, 8));
           const std::string answer = refusalOf(s.client);
           noRoom += answer.rfind("refused no room ", 0) == 0 ? 1 : 0;
           tooMany +=
               answer == "refused too many joins from your address, at most 10 a minute" ? 1 : 0;
         }
         EXPECT_EQ(noRoom, 10);
         EXPECT_EQ(tooMany, 2);
       }},
      {"another room's token",
       [](const AttackContext& c) {
         Stranger own(c.port, "127.0.0.5");
         own.client.sendText("create");
         const auto room = own.client.waitFor("room ", 3s);
         ASSERT_TRUE(room);
         const std::string token = room->substr(room->rfind(' ') + 1);
         Stranger thief(c.port, "127.0.0.5");
         thief.client.sendText("rejoin " + c.roomCode + " " + token + " 1");
         EXPECT_EQ(refusalOf(thief.client), "refused no such seat in room " +
                                                c.roomCode.substr(0, 4) + "-" +
                                                c.roomCode.substr(4));
         // A seated client that asks for another seat breaks the protocol.
         own.client.sendText("rejoin " + c.roomCode + " " + token + " 1");
         expectDroppedForBreach(own.client, "rejoin when seated");
       }},
      {"a flood of connections",
       [](const AttackContext& c) {
         std::vector<std::unique_ptr<Stranger>> many;
         many.reserve(6);
         for (int i = 0; i < 6; ++i) {
           many.push_back(std::make_unique<Stranger>(c.port, "127.0.0.6", false));
         }
         for (std::size_t i = 4; i < many.size(); ++i) {
           EXPECT_EQ(refusalOf(many[i]->client),
                     "refused too many connections from your address, at most 4");
         }
         // Those let in, silent, are refused when their time for hello is up.
         EXPECT_EQ(refusalOf(many[0]->client), "refused no hello within 1 s");
       }},
      {"a flood of presses",
       [](const AttackContext& c) {
         Stranger s(c.port, "127.0.0.7");
         s.client.sendText("create");
         ASSERT_TRUE(s.client.waitFor("room ", 3s));
         for (int i = 0; i < 60; ++i) {
           s.client.sendText("key up");
         }
         expectDroppedForBreach(s.client, "60 presses at once");
       }},
      {"a page of another site",
       [](const AttackContext& c) {
         WebSocketClient page;
         page.connectFrom("127.0.0.8");
         page.addHeader("Origin: http://evil.example");
         ASSERT_TRUE(page.open(c.port));
         EXPECT_EQ(refusalOf(page),
                   "refused pages of http://evil.example may not play on this server");
         WebSocketClient own;
         own.connectFrom("127.0.0.8");
         own.addHeader("Origin: http://127.0.0.1");
         ASSERT_TRUE(own.open(c.port));
         own.sendText(kHello);
         own.sendText("join 23456789");
         EXPECT_EQ(refusalOf(own), "refused no room 2345-6789");
       }},
  };
  return all;
}

// Lateness of each pass against the clock the room keeps: its arrival less the pass's place on
// a 50 ms grid, less the smallest such difference of the whole run.
struct Lateness {
  double p50 = 0;
  double max = 0;
  std::size_t passes = 0;
};

Lateness latenessBetween(const std::vector<std::pair<int, Clock::time_point>>& arrivals,
                         Clock::time_point from, Clock::time_point to) {
  if (arrivals.empty()) {
    return {};
  }
  const auto offset = [&](const std::pair<int, Clock::time_point>& arrival) {
    return std::chrono::duration<double, std::milli>(arrival.second - arrivals.front().second)
               .count() -
           static_cast<double>((arrival.first - arrivals.front().first) * kInterval.count());
  };
  double least = 0;
  for (const auto& arrival : arrivals) {
    least = std::min(least, offset(arrival));
  }
  std::vector<double> late;
  for (const auto& arrival : arrivals) {
    if (arrival.second >= from && arrival.second < to) {
      late.push_back(offset(arrival) - least);
    }
  }
  if (late.empty()) {
    return {};
  }
  std::sort(late.begin(), late.end());
  return {late[late.size() / 2], late.back(), late.size()};
}

TEST(HostileClients, TheServerStaysUpAndTheRoomNextDoorKeepsItsClock) {
  const TempFolder records;
  ServerProcess server({"--listen", "127.0.0.1:0", "--record-dir", records.path().string(),
                        "--hello-within", "1", "--ping-after", "1", "--drop-after", "2"});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  RoomNextDoor room(port);
  ASSERT_TRUE(room.started()) << server.errors();
  std::this_thread::sleep_for(500ms);

  struct Phase {
    std::string name;
    Clock::time_point from;
    Clock::time_point to;
  };
  std::vector<Phase> phases;
  for (const Attack& attack : attacks()) {
    const Clock::time_point from = Clock::now();
    attack.run({port, room.code()});
    const Clock::time_point to = std::max(Clock::now(), from + kWatch);
    std::this_thread::sleep_until(to);
    phases.push_back({attack.name, from, to});
  }
  std::this_thread::sleep_for(200ms);
  room.finish();
  EXPECT_EQ(room.problem(), "") << server.errors();

  for (const Phase& phase : phases) {
    const Lateness late = latenessBetween(room.arrivals(), phase.from, phase.to);
    std::cout << "lateness of the room next door during " << phase.name << ": median " << late.p50
              << " ms, max " << late.max << " ms over " << late.passes << " passes\n";
    // Loose bounds only: a pause, or a clock held up by an attacker, would be seconds.
    EXPECT_GT(late.passes, 0U) << phase.name;
    EXPECT_LT(late.max, 1000.0) << phase.name;
  }

  // Still serving: a newcomer gets a room.
  Stranger newcomer(port, "127.0.0.20");
  newcomer.client.sendText("create");
  EXPECT_TRUE(newcomer.client.waitFor("room ", 3s)) << server.errors();
  EXPECT_EQ(server.stop(), 0) << server.errors();

  // One key log, of the room next door, whose seats pressed nothing: nothing was filed.
  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(records.path())) {
    logs.push_back(entry.path());
  }
  ASSERT_EQ(logs.size(), 1U);
  EXPECT_EQ(logs[0].filename().string(), room.code() + ".keys");
  const std::string log = readWholeFile(logs[0]);
  EXPECT_FALSE(std::regex_search(log, std::regex("\n[0-9]+ "))) << log;
  // Every refusal and every drop is one line of the server's log.
  const std::string errors = server.errors();
  for (const char* line :
       {"refused: too many new rooms from your address", "refused: too many joins",
        "refused: no such seat", "refused: too many connections from your address",
        "refused: no hello within 1 s", "refused: pages of http://evil.example",
        "dropped: more than 40 presses a second", "dropped: a binary message",
        "dropped: no answer to pings for 2 s"}) {
    EXPECT_NE(errors.find(line), std::string::npos) << line << "\n" << errors;
  }
}

struct OriginCase {
  std::string origin;  // empty: no Origin header, as a native client
  bool admitted;
};

TEST(HostileClients, PagesMayPlayFromTheServersOwnOriginAndThoseAllowedOnly) {
  ServerProcess server({"--listen", "127.0.0.1:0", "--allow-origin", "https://friend.example",
                        "--allow-origin", "http://127.0.0.1:9"});
  const std::uint16_t port = server.port();
  ASSERT_NE(port, 0) << server.errors();
  const std::vector<OriginCase> cases = {
      {"", true},
      {"http://127.0.0.1", true},  // the Host the client's request names
      {"https://friend.example", true},
      {"http://127.0.0.1:9", true},
      {"http://127.0.0.1:" + std::to_string(port), true},  // the address it listens on
      {"https://127.0.0.1", false},                        // another scheme is another origin
      {"http://127.0.0.1:" + std::to_string(port + 1), false},
      {"http://friend.example", false},
      {"https://friend.example.evil", false},
      {"null", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const OriginCase& c = cases[i];
    WebSocketClient client;
    // Each from an address of its own: the limits per address play no part.
    client.connectFrom("127.0.1." + std::to_string(i + 1));
    if (!c.origin.empty()) {
      client.addHeader("Origin: " + c.origin);
    }
    ASSERT_TRUE(client.open(port)) << c.origin;
    client.sendText(kHello);
    client.sendText("join 23456789");
    EXPECT_EQ(refusalOf(client),
              c.admitted ? "refused no room 2345-6789"
                         : "refused pages of " + c.origin + " may not play on this server")
        << c.origin;
  }
  EXPECT_EQ(server.stop(), 0) << server.errors();
}

}  // namespace
}  // namespace duomaze
