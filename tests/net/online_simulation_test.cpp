// Whole online games in one process: the real lobby, two clients running the real game on
// headless hosts wrapped in OnlineHost, and a network whose delays, stalls and cuts come from a
// seeded generator, all on a virtual clock (VirtualWorld.h). For every seed both ends must write
// the same trace as a replay of the server's key log, and the room must pause exactly when a
// fault deserves it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "game/RunGame.h"
#include "hosts/headless/HeadlessHost.h"
#include "input/KeyTable.h"
#include "net/LevelsDigest.h"
#include "net/Lobby.h"
#include "net/OnlineGame.h"
#include "net/Protocol.h"
#include "net/VirtualWorld.h"
#include "record/KeyRecorder.h"
#include "record/KeyScript.h"
#include "record/TraceWriter.h"
#include "replay/ReplayObserver.h"
#include "screen/Services.h"

namespace duomaze {
namespace {

using namespace std::chrono_literals;
using testing_online::Scheduler;
using testing_online::VirtualClock;
using testing_online::VirtualTime;

// 500000 counting steps: a pass every 50 ms, so that ten passes behind is half a second.
constexpr std::string_view kSpeed = "500000";
constexpr auto kInterval = 50ms;

// What can go wrong on one seat's link, and how slow its machine is for a while.
// The simulated players rejoin and chat as often as their faults make them; no limit of the
// server is meant to stop them.
ServerLimits roomyLimits() {
  ServerLimits limits;
  limits.connectionsPerAddress = 64;
  limits.joinsPerMinute = 100000;
  limits.messagesPerSecond = 100000;
  limits.pressesPerSecond = 100000;
  return limits;
}

struct Faults {
  std::chrono::milliseconds delay{20};   // one way, each direction
  std::chrono::milliseconds jitter{10};  // added at random, order kept
  int cutAtPass = 0;                     // the link breaks when the server sends this pass
  std::chrono::milliseconds cutFor{0};   // no connection can be made for this long
  int stallAtPass = 0;                   // nothing arrives either way for a while
  std::chrono::milliseconds stallFor{0};
  int slowFromPass = 0;  // the game takes longer than a pass for a few passes
  int slowPasses = 0;
  std::chrono::milliseconds slowPerPass{0};
};

// A time span in which a fault was at work, and whether it must pause the room.
struct FaultWindow {
  VirtualTime from;
  VirtualTime to;
  bool mustPause = false;
  std::string what;
};

struct Link;

class FakeTransport final : public LinkTransport {
 public:
  explicit FakeTransport(std::function<void(std::string)> send, std::function<void()> reconnect)
      : send_(std::move(send)), reconnect_(std::move(reconnect)) {}
  void send(std::string message) override { send_(std::move(message)); }
  void reconnect() override { reconnect_(); }

 private:
  std::function<void(std::string)> send_;
  std::function<void()> reconnect_;
};

// One seat: its link to the server and its client with the game it runs.
struct Link {
  int seat = 0;
  Faults faults;
  std::mt19937 random;
  ConnectionId connection = 0;
  bool up = false;
  VirtualTime lastUp{};
  VirtualTime lastDown{};
  VirtualTime cutUntil{};
  VirtualTime stallFrom{};
  VirtualTime stallTo{};
  bool cutDone = false;
  bool stallDone = false;
  std::optional<VirtualTime> cutAt;
  VirtualTime reconnectedAt{};
  int runner = -1;
  std::unique_ptr<VirtualClock> clock;
  std::unique_ptr<FakeTransport> transport;
  std::unique_ptr<OnlineClient> client;
  std::vector<int> passesDelivered;
  // What the game thread leaves behind.
  int exitStatus = -1;
  std::string trace;
  std::vector<ScriptedKey> received;
  std::string ended;
  std::vector<std::pair<VirtualTime, VirtualTime>> slowSpans;
};

class MemoryKeyLog final : public KeyLogFile {
 public:
  explicit MemoryKeyLog(std::string& text) : text_(text) {}
  void write(std::string_view lines) override { text_ += lines; }
  void flush() override {}
  void finish() override {}

 private:
  std::string& text_;
};

// Presses keys of its own seat at its own passes, from a seeded script, into the headless host
// under OnlineHost, as a player at that machine would; and plays slowly when the faults say.
class ScriptedPlayer final : public GameObserver {
 public:
  ScriptedPlayer(HeadlessHost& host, Link& link, Scheduler& scheduler, std::uint32_t seed)
      : host_(host), link_(link), scheduler_(scheduler), random_(seed) {}

  void passStarting(int pass) override {
    if (link_.seat == 1 && pass == escapeAt_) {
      host_.pressKey(std::string(kGiveUpKey));
      return;
    }
    if (std::uniform_int_distribution(0, 3)(random_) == 0) {
      const KeyStep& step = kKeyTable.at(
          std::uniform_int_distribution<std::size_t>(0, kKeyTable.size() - 1)(random_));
      // Keys of the other seat's player are dropped by the client; they must change nothing.
      host_.pressKey(std::string(step.keyString));
    }
  }
  void passEnded(const GameState& /*state*/, std::uint64_t /*delaySteps*/) override {
    const Faults& f = link_.faults;
    const int pass = ++passes_;
    if (f.slowPasses > 0 && pass >= f.slowFromPass && pass < f.slowFromPass + f.slowPasses) {
      const VirtualTime from = scheduler_.now;
      scheduler_.sleepUntil(link_.runner, from + f.slowPerPass);
      link_.slowSpans.emplace_back(from, scheduler_.now);
    }
  }
  void setEscapeAt(int pass) { escapeAt_ = pass; }

 private:
  HeadlessHost& host_;
  Link& link_;
  Scheduler& scheduler_;
  std::mt19937 random_;
  int escapeAt_ = 0;
  int passes_ = 0;
};

class World {
 public:
  World(std::uint32_t seed, std::array<Faults, 2> faults, int escapeAt)
      : seed_(seed), escapeAt_(escapeAt), digest_(levelsDigest(DUOMAZE_GAME_DIR)) {
    for (int i = 0; i < 2; ++i) {
      links_[static_cast<std::size_t>(i)].seat = i + 1;
      links_[static_cast<std::size_t>(i)].faults = faults[static_cast<std::size_t>(i)];
      links_[static_cast<std::size_t>(i)].random.seed(seed * 7 + static_cast<std::uint32_t>(i));
    }
  }

  // Plays the game; false when the world stopped at its time limit.
  bool run() {
    startSeat(link(1), OnlineSettings{true, false, "", digest_, nullptr}, 0ms);
    const bool finished = scheduler_.run(scheduler_.now + 30min);
    scheduler_.joinAll();
    return finished;
  }

  Link& link(int seat) { return links_.at(static_cast<std::size_t>(seat - 1)); }
  [[nodiscard]] const std::string& keyLog() const { return keyLog_; }
  [[nodiscard]] const Scheduler& scheduler() const { return scheduler_; }
  [[nodiscard]] const std::vector<std::pair<VirtualTime, std::string>>& pauses() const {
    return pauses_;
  }
  [[nodiscard]] std::vector<FaultWindow> faultWindows() {
    std::vector<FaultWindow> windows;
    for (Link& l : links_) {
      if (l.cutAt) {
        windows.push_back({*l.cutAt, std::max(l.cutUntil, l.reconnectedAt), true, "cut"});
      }
      if (l.stallDone) {
        windows.push_back({l.stallFrom, l.stallTo, l.faults.stallFor >= 2500ms, "stall"});
      }
      if (!l.slowSpans.empty()) {
        windows.push_back(
            {l.slowSpans.front().first, l.slowSpans.back().second,
             l.faults.slowPasses * (l.faults.slowPerPass - kInterval) > 15 * kInterval, "slow"});
      }
    }
    return windows;
  }

 private:
  VirtualTime arrival(Link& l, bool up) {
    const auto jitter = std::chrono::milliseconds(
        std::uniform_int_distribution<int>(0, static_cast<int>(l.faults.jitter.count()))(l.random));
    VirtualTime t = scheduler_.now + l.faults.delay + jitter;
    if (t >= l.stallFrom && t < l.stallTo) {
      t = l.stallTo;
    }
    VirtualTime& last = up ? l.lastUp : l.lastDown;
    t = std::max(t, last);
    last = t;
    return t;
  }

  void startSeat(Link& l, OnlineSettings settings, std::chrono::milliseconds after) {
    l.runner = scheduler_.nextRunner();
    l.clock = std::make_unique<VirtualClock>(scheduler_, l.runner);
    settings.clock = l.clock.get();
    l.transport = std::make_unique<FakeTransport>(
        [this, &l](std::string message) { clientSends(l, std::move(message)); },
        [this, &l] { connect(l); });
    l.client = std::make_unique<OnlineClient>(settings, *l.transport);
    scheduler_.spawn([this, &l] { playGame(l); });
    scheduler_.at(scheduler_.now + after, [this, &l] { connect(l); });
  }

  void playGame(Link& l) {
    HeadlessHost headless;
    if (l.seat == 1) {
      headless.typeLine(std::string(kSpeed));
    }
    OnlineHost host(headless, *l.client, l.seat == 1);
    Services services(host, DUOMAZE_GAME_DIR);
    std::ostringstream traceText;
    TraceDigest digest(&traceText);
    TraceWriter trace(digest.stream());
    ScriptedPlayer player(headless, l, scheduler_, seed_ * 31 + static_cast<std::uint32_t>(l.seat));
    player.setEscapeAt(escapeAt_);
    OnlineObserver online(host, services, digest);
    ObserverGroup observers({&player, &trace, &online});
    l.exitStatus = runProgram(services, observers);
    l.trace = traceText.str();
    l.received = online.receivedKeys();
    // The room ends when both games said how they ended.
    RoomStatus status = l.client->status();
    for (int wait = 0; wait < 100 && status.ended.empty(); ++wait) {
      status = l.client->waitForChange(status, l.client->now() + 1s);
    }
    l.ended = status.ended;
  }

  void connect(Link& l) {
    const ConnectionId id = nextConnection_++;
    scheduler_.at(scheduler_.now + l.faults.delay, [this, &l, id] {
      if (scheduler_.now < l.cutUntil) {
        l.client->linkLost("no route to the server");
        scheduler_.wake(l.runner);
        return;
      }
      connections_[id] = &l;
      l.connection = id;
      l.up = true;
      if (l.cutAt && l.reconnectedAt < *l.cutAt) {
        l.reconnectedAt = scheduler_.now;
      }
      lobby_.opened(id, l.seat == 1 ? "127.0.0.2" : "127.0.0.3", scheduler_.now);
      pump();
      l.client->linkOpened();
      scheduler_.wake(l.runner);
    });
  }

  long long millis() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(scheduler_.now - VirtualTime{} -
                                                                 1000h)
        .count();
  }
  void clientSends(Link& l, std::string message) {
    if (std::getenv("DUOMAZE_SIM_LOG") != nullptr && !message.starts_with("hash")) {
      std::fprintf(stderr, "%lld seat %d says: %s%s\n", millis(), l.seat, message.c_str(),
                   l.up ? "" : " (down)");
    }
    if (!l.up) {
      return;
    }
    const ConnectionId id = l.connection;
    scheduler_.at(arrival(l, true), [this, &l, id, message = std::move(message)] {
      if (l.up && l.connection == id) {
        lobby_.received(id, message, false, scheduler_.now);
        pump();
      }
    });
  }

  void breakLink(Link& l, const char* why) {
    if (!l.up) {
      return;
    }
    l.up = false;
    lobby_.closed(l.connection, scheduler_.now);
    pump();
    l.client->linkLost(why);
    scheduler_.wake(l.runner);
  }

  void serverSent(Link& l, ConnectionId id, const std::string& text) {
    if (std::getenv("DUOMAZE_SIM_LOG") != nullptr && !text.starts_with("pass")) {
      std::fprintf(stderr, "%lld to seat %d: %s\n", millis(), l.seat, text.c_str());
    }
    if (text.starts_with("pause ")) {
      pauses_.emplace_back(scheduler_.now, text);
    }
    const Faults& f = l.faults;
    const std::optional<Message> message = parseMessage(text, Sender::Server);
    if (message && message->verb == "pass") {
      const int pass = std::stoi(message->fields.at(0));
      if (pass == f.cutAtPass && !l.cutDone) {
        l.cutDone = true;
        l.cutAt = scheduler_.now;
        l.cutUntil = scheduler_.now + f.cutFor;
        scheduler_.at(scheduler_.now, [this, &l] { breakLink(l, "link cut"); });
      }
      if (pass == f.stallAtPass && !l.stallDone) {
        l.stallDone = true;
        l.stallFrom = scheduler_.now;
        l.stallTo = scheduler_.now + f.stallFor;
      }
    }
    scheduler_.at(arrival(l, false), [this, &l, id, text] {
      if (!l.up || l.connection != id) {
        return;
      }
      if (text.starts_with("pass ")) {
        l.passesDelivered.push_back(std::stoi(text.substr(5)));
      }
      l.client->messageArrived(text);
      scheduler_.wake(l.runner);
      if (l.seat == 1 && text.starts_with("room ") && link(2).runner < 0) {
        const std::string code = text.substr(5, 8);
        // The second player joins a while later, when the first may have typed the speed.
        const auto later =
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 3000)(link(2).random));
        startSeat(link(2), OnlineSettings{false, false, code, digest_, nullptr}, later);
      }
    });
  }

  void pump() {
    for (int round = 0; round < 1000; ++round) {
      std::vector<ServerAction> actions = lobby_.takeActions();
      for (const std::string& line : lobby_.takeLogLines()) {
        if (std::getenv("DUOMAZE_SIM_LOG") != nullptr) {
          std::fprintf(stderr, "%lld lobby: %s\n", static_cast<long long>(millis()), line.c_str());
        }
      }
      if (actions.empty()) {
        return;
      }
      std::vector<ConnectionId> closing;
      for (ServerAction& action : actions) {
        switch (action.kind) {
          case ServerAction::Kind::Send:
            if (Link* l = connections_[action.connection]) {
              serverSent(*l, action.connection, action.text);
            }
            break;
          case ServerAction::Kind::Close:
            closing.push_back(action.connection);
            if (Link* l = connections_[action.connection]) {
              const ConnectionId id = action.connection;
              // After what was sent before it.
              scheduler_.at(l->lastDown, [this, l, id] {
                if (l->up && l->connection == id) {
                  l->up = false;
                  l->client->linkLost("closed by the server");
                  scheduler_.wake(l->runner);
                }
              });
            }
            break;
          case ServerAction::Kind::Schedule: {
            const std::uint64_t generation = ++timers_[action.room];
            scheduler_.at(action.when, [this, room = action.room, generation] {
              if (timers_[room] == generation) {
                lobby_.roomDue(room, scheduler_.now);
                pump();
              }
            });
            break;
          }
          case ServerAction::Kind::Cancel:
            ++timers_[action.room];
            break;
        }
      }
      for (const ConnectionId id : closing) {
        lobby_.closed(id, scheduler_.now);
      }
    }
    ADD_FAILURE() << "the lobby kept asking for actions";
  }

  std::uint32_t seed_;
  int escapeAt_;
  std::string digest_;
  Scheduler scheduler_;
  std::array<Link, 2> links_;
  std::map<ConnectionId, Link*> connections_;
  std::map<std::string, std::uint64_t> timers_;
  ConnectionId nextConnection_ = 1;
  std::string keyLog_;
  std::uint8_t nextByte_ = 0;
  std::vector<std::pair<VirtualTime, std::string>> pauses_;
  Lobby lobby_{LobbySettings{[this] {
                               std::array<std::uint8_t, 16> bytes{};
                               std::mt19937 bytesRandom(seed_ + nextByte_++);
                               for (std::uint8_t& byte : bytes) {
                                 byte = static_cast<std::uint8_t>(bytesRandom());
                               }
                               return bytes;
                             },
                             [this](std::string_view) -> std::unique_ptr<KeyLogFile> {
                               return std::make_unique<MemoryKeyLog>(keyLog_);
                             },
                             roomyLimits()}};
};

// The trace a replay of a key log writes, as duomaze-replay --keys plays it.
std::string replayTrace(const std::string& keyLog) {
  const KeyScript script = parseKeyScript(keyLog);
  EXPECT_EQ(script.error, "");
  ReplayOptions options;
  options.speedLines = splitSpeedLines(script.speed.value_or(""));
  options.keys = script.presses;
  if (script.end && !script.end->endedByItself()) {
    options.stopAt = script.end;
  }
  HeadlessHost host;
  for (const std::string& line : options.speedLines) {
    host.typeLine(line);
  }
  Services services(host, DUOMAZE_GAME_DIR);
  std::ostringstream text;
  TraceWriter trace(text);
  ReplayObserver replay(options, host, services);
  ObserverGroup observers({&replay, &trace});
  try {
    static_cast<void>(runProgram(services, observers));
  } catch (const RecordingStopped&) {
  }
  return text.str();
}

// The faults of a seed: every fourth seed none, the others a cut, stalls or a slow machine on
// one seat, with delays and jitter from the seed throughout.
std::array<Faults, 2> faultsOf(std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto ms = [&](int low, int high) {
    return std::chrono::milliseconds(std::uniform_int_distribution(low, high)(random));
  };
  std::array<Faults, 2> faults;
  for (Faults& f : faults) {
    f.delay = ms(5, 40);
    f.jitter = ms(0, 20);
  }
  Faults& hit = faults.at(std::uniform_int_distribution(0, 1)(random));
  switch (seed % 4) {
    case 1:
      hit.cutAtPass = std::uniform_int_distribution(20, 150)(random);
      hit.cutFor = ms(500, 8000);
      break;
    case 2:
      hit.stallAtPass = std::uniform_int_distribution(20, 150)(random);
      // Long enough for the silence to pause the room, or short enough to pass unnoticed.
      hit.stallFor =
          std::uniform_int_distribution(0, 1)(random) == 0 ? ms(2600, 6000) : ms(50, 150);
      break;
    case 3:
      hit.slowFromPass = std::uniform_int_distribution(20, 150)(random);
      hit.slowPasses = 40;
      hit.slowPerPass = ms(80, 120);
      break;
    default:
      break;
  }
  return faults;
}

// The presses of a key script up to a pass.
std::vector<ScriptedKey> pressesThrough(const std::vector<ScriptedKey>& presses, int lastPass) {
  std::vector<ScriptedKey> kept;
  for (const ScriptedKey& press : presses) {
    if (press.pass <= lastPass) {
      kept.push_back(press);
    }
  }
  return kept;
}

class OnlineSimulation : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(OnlineSimulation, BothEndsAndTheKeyLogGiveOneGame) {
  const std::uint32_t seed = GetParam();
  const std::array<Faults, 2> faults = faultsOf(seed);
  const int escapeAt = 250 + static_cast<int>(seed % 7) * 20;
  World world(seed, faults, escapeAt);
  ASSERT_TRUE(world.run()) << "the games did not finish";
  EXPECT_EQ(world.scheduler().failures(), std::vector<std::string>{});

  Link& one = world.link(1);
  Link& two = world.link(2);
  EXPECT_EQ(one.exitStatus, 0);
  EXPECT_EQ(two.exitStatus, 0);
  EXPECT_EQ(one.ended, "game over");
  EXPECT_EQ(two.ended, "game over");
  ASSERT_FALSE(one.trace.empty());
  EXPECT_EQ(one.trace, two.trace);
  EXPECT_EQ(replayTrace(world.keyLog()), one.trace);

  // The passes came in order, each once, over however many connections.
  for (Link* l : {&one, &two}) {
    for (std::size_t i = 0; i < l->passesDelivered.size(); ++i) {
      ASSERT_EQ(l->passesDelivered[i], static_cast<int>(i) + 1) << "seat " << l->seat;
    }
  }
  // What each game put into its keyboard buffer is what the server logged for those passes.
  const KeyScript log = parseKeyScript(world.keyLog());
  ASSERT_TRUE(log.end.has_value());
  EXPECT_EQ(log.end->how, "lost");
  for (Link* l : {&one, &two}) {
    EXPECT_EQ(l->received, pressesThrough(log.presses, log.end->passes)) << "seat " << l->seat;
  }
  EXPECT_FALSE(log.presses.empty());

  // Every fault the seed planned came to pass.
  for (std::size_t i = 0; i < faults.size(); ++i) {
    const Link& l = world.link(static_cast<int>(i) + 1);
    EXPECT_EQ(l.cutAt.has_value(), faults[i].cutAtPass > 0) << "seat " << l.seat;
    EXPECT_EQ(l.stallDone, faults[i].stallAtPass > 0) << "seat " << l.seat;
    EXPECT_EQ(!l.slowSpans.empty(), faults[i].slowPasses > 0) << "seat " << l.seat;
  }

  // Pauses: every one during or right after a fault, and one for every fault that deserves it.
  const std::vector<FaultWindow> windows = world.faultWindows();
  for (const auto& pause : world.pauses()) {
    const VirtualTime when = pause.first;
    const bool explained = std::any_of(windows.begin(), windows.end(), [&](const FaultWindow& w) {
      return when >= w.from && when <= w.to + 5s;
    });
    EXPECT_TRUE(explained) << pause.second << " without a fault";
  }
  for (const FaultWindow& w : windows) {
    if (!w.mustPause) {
      continue;
    }
    const bool paused = std::any_of(
        world.pauses().begin(), world.pauses().end(),
        [&](const auto& pause) { return pause.first >= w.from && pause.first <= w.to + 5s; });
    EXPECT_TRUE(paused) << "no pause for the " << w.what;
  }
}

TEST(OnlineSimulationReplay, ASeedPlaysTheSameGameEveryTime) {
  const std::uint32_t seed = 5;
  std::array<std::string, 2> logs;
  std::array<std::string, 2> traces;
  for (std::size_t run = 0; run < 2; ++run) {
    World world(seed, faultsOf(seed), 260);
    ASSERT_TRUE(world.run());
    logs.at(run) = world.keyLog();
    traces.at(run) = world.link(2).trace;
  }
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_EQ(traces[0], traces[1]);
}

INSTANTIATE_TEST_SUITE_P(Seeds, OnlineSimulation, ::testing::Range<std::uint32_t>(1, 25));

}  // namespace
}  // namespace duomaze
