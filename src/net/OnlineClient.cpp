#include "net/OnlineClient.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>

#include "net/Protocol.h"
#include "net/SeatFilter.h"
#include "record/KeyScript.h"

namespace duomaze {

namespace {

using namespace std::chrono_literals;
using TimePoint = ClientClock::TimePoint;

// Silence longer than the server allows (2 s) would pause the room: a ping well before.
constexpr auto kPingAfter = 1s;
// A link that cannot be made again within this time is given up, as the room gives up a seat.
constexpr auto kGiveUpAfter = 2min;
constexpr auto kFirstRetry = 250ms;
constexpr auto kLongestRetry = 5s;
// A press that has not come back after this time and two passes was not filed (the server
// drops presses beyond its rate): it no longer holds back the repeats of its key. Counting
// passes too keeps a press waiting through a pause, where no pass closes.
constexpr auto kPressLost = 1s;
constexpr int kPassesToLose = 2;
// The server files at most this many presses a second from one seat; repeats beyond it would
// be dropped.
constexpr std::size_t kPressesPerSecond = 20;
// Hashes kept for sending again after a reconnection: far more passes than the room lets a
// seat fall behind before it pauses.
constexpr std::size_t kKeptHashes = 4096;

class SteadyClock final : public ClientClock {
 public:
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                 TimePoint deadline) override {
    wake.wait_until(lock, deadline);
  }
};

// A press sent and not yet seen in a pass.
struct SentPress {
  std::string name;
  PressSource source = kKeyboardPress;
  TimePoint sentAt{};
  int nextPassThen = 0;  // the first pass not received when it was sent
};

struct PassHash {
  int pass = 0;
  int levels = 0;
  std::uint32_t hash = 0;
};

std::string hex8(std::uint32_t value) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = kHex[value & 0xFU];
    value >>= 4U;
  }
  return text;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) {
      text.push_back(' ');
    }
    text += word;
  }
  return text;
}

}  // namespace

struct OnlineClient::State {
  State(OnlineSettings given, LinkTransport& link) : settings(std::move(given)), transport(link) {
    if (settings.clock == nullptr) {
      ownClock = std::make_unique<SteadyClock>();
      settings.clock = ownClock.get();
    }
  }

  OnlineSettings settings;
  LinkTransport& transport;
  std::unique_ptr<ClientClock> ownClock;
  mutable std::mutex mutex;
  std::condition_variable wake;
  // The arrival callback, under a lock of its own so that it runs outside `mutex`.
  std::mutex arrivalMutex;
  std::function<void()> arrival;

  void tellArrival() {
    const std::lock_guard lock(arrivalMutex);
    if (arrival) {
      arrival();
    }
  }

  // The status without the countdown, which status() works out from resumeAt.
  RoomStatus base;
  std::optional<TimePoint> resumeAt;
  std::string code;  // 8 characters, as the protocol sends it
  std::string token;
  bool connected = false;
  bool seated = false;   // the server answered this connection with `room`
  bool hasLeft = false;  // this player left the room: nothing more goes out

  // Reconnection after a lost link.
  bool linkDown = false;
  bool attemptPending = false;
  int attempts = 0;
  TimePoint lostAt{};
  TimePoint nextAttempt{};
  std::string lostWhy;

  TimePoint lastSent{};
  int nextPass = 1;  // the first pass not received
  std::map<int, std::vector<FiledPress>> passes;
  std::deque<SentPress> unfiled;
  std::deque<TimePoint> recentPresses;  // when this seat's last presses were sent
  std::deque<std::string> lines;        // seat 2: typed lines not yet taken
  int linesReceived = 0;
  int linesThisConnection = 0;
  std::vector<std::string> unsentLines;  // seat 1: typed before the room was there
  std::optional<std::uint64_t> readySteps;
  int hashFrom = 1;
  int hashSentThrough = 0;
  std::deque<PassHash> hashes;
  std::optional<Message> endMessage;

  TimePoint now() const { return settings.clock->now(); }

  // Either seat may give any key.
  [[nodiscard]] bool anyKey() const { return base.oneKeyboard; }

  [[nodiscard]] bool lost(const SentPress& sent, TimePoint time) const {
    return nextPass - sent.nextPassThen >= kPassesToLose && time - sent.sentAt >= kPressLost;
  }

  // Which of this end's presses a pass's key is. The server files a seat's presses in the
  // order they were sent, so the n-th own key filed is the n-th sent, unless presses before it
  // were not filed at all. A key only this seat may give is its own: the presses sent before
  // it were dropped. A key either seat may give is taken for this seat's only when it is the
  // next one expected; at worst a held key waits a pass more or less.
  PressSource sourceOf(std::string_view name, std::string_view keyString) {
    const int seat = base.seat;
    const bool mine = seatMayGive(seat, keyString, anyKey());
    const bool shared = mine && seatMayGive(3 - seat, keyString, anyKey());
    if (!mine || unfiled.empty()) {
      return kKeyboardPress;
    }
    if (shared) {
      if (unfiled.front().name != name) {
        return kKeyboardPress;
      }
      const PressSource source = unfiled.front().source;
      unfiled.pop_front();
      return source;
    }
    const auto found = std::find_if(unfiled.begin(), unfiled.end(),
                                    [&](const SentPress& sent) { return sent.name == name; });
    if (found == unfiled.end()) {
      return kKeyboardPress;
    }
    const PressSource source = found->source;
    unfiled.erase(unfiled.begin(), std::next(found));
    return source;
  }

  void forgetLostPresses(TimePoint time) {
    std::erase_if(unfiled, [&](const SentPress& sent) { return lost(sent, time); });
    while (!recentPresses.empty() && time - recentPresses.front() >= 1s) {
      recentPresses.pop_front();
    }
  }

  void send(const Message& message) {
    if (!connected || hasLeft) {
      return;
    }
    // A watcher's game runs as a seat's does, but nothing of it goes to the room.
    if (settings.watch && message.verb != "hello" && message.verb != "watch" &&
        message.verb != "ping" && message.verb != "leave") {
      return;
    }
    transport.send(formatMessage(message));
    lastSent = now();
  }

  void end(std::string why, bool refused = false) {
    if (!base.ended.empty()) {
      return;
    }
    base.ended = why.empty() ? std::string("the room ended") : std::move(why);
    base.refused = refused;
    linkDown = false;
    wake.notify_all();
  }

  // A message that breaks the protocol: the link cannot be trusted any more.
  void broken(std::string_view why) {
    end("the server sent a message this client cannot follow (" + std::string(why) + ")");
  }

  RoomStatus statusAt(TimePoint time) const {
    RoomStatus status = base;
    if (!status.ended.empty()) {
      return status;
    }
    if (linkDown) {
      status.pause = "connection to the server lost, reconnecting";
    } else if (resumeAt && time < *resumeAt) {
      const auto left = std::chrono::ceil<std::chrono::seconds>(*resumeAt - time);
      status.pause = "resuming in " + std::to_string(left.count()) + " s";
    }
    return status;
  }

  // When statusAt changes by time alone, or when the link needs care: the latest a wait lasts.
  TimePoint nextDue(TimePoint time) const {
    TimePoint due = TimePoint::max();
    if (!base.ended.empty()) {
      return due;
    }
    if (resumeAt && time < *resumeAt) {
      const auto left = std::chrono::ceil<std::chrono::seconds>(*resumeAt - time);
      due = std::min(due, *resumeAt - left + 1s);
      due = std::min(due, *resumeAt);
    }
    if (seated) {
      due = std::min(due, lastSent + kPingAfter);
    }
    if (linkDown) {
      due = std::min(due, lostAt + kGiveUpAfter);
      if (!connected && !attemptPending) {
        due = std::min(due, nextAttempt);
      }
    }
    return due;
  }

  // Pings and reconnection, from the game's thread.
  void tendLink() {
    if (!base.ended.empty() || hasLeft) {
      return;
    }
    const TimePoint time = now();
    if (linkDown) {
      if (time - lostAt >= kGiveUpAfter) {
        end("lost the connection to the server: " + lostWhy);
        return;
      }
      if (!connected && !attemptPending && time >= nextAttempt) {
        attemptPending = true;
        ++attempts;
        transport.reconnect();
      }
      return;
    }
    if (seated && time - lastSent >= kPingAfter) {
      send({"ping", {}});
    }
  }

  // Waits for `ready` while tending the link; false at the deadline or when the room ended.
  template <typename Ready>
  bool waitFor(std::unique_lock<std::mutex>& lock, TimePoint deadline, Ready&& ready) {
    for (;;) {
      tendLink();
      if (ready()) {
        return true;
      }
      const TimePoint time = now();
      if (!base.ended.empty() || time >= deadline) {
        return false;
      }
      settings.clock->waitUntil(lock, wake, std::min(deadline, nextDue(time)));
    }
  }

  void sendHashes() {
    if (!seated || !base.started) {
      return;
    }
    auto next =
        std::lower_bound(hashes.begin(), hashes.end(), std::max(hashSentThrough + 1, hashFrom),
                         [](const PassHash& kept, int pass) { return kept.pass < pass; });
    for (; next != hashes.end() && next->pass == std::max(hashSentThrough + 1, hashFrom); ++next) {
      send({"hash", {std::to_string(next->pass), std::to_string(next->levels), hex8(next->hash)}});
      hashSentThrough = next->pass;
    }
  }

  void sendEnd() {
    if (endMessage && seated && base.started) {
      send(*endMessage);
    }
  }

  void roomAnswered(const Message& message) {
    const std::string& answeredCode = message.fields.at(0);
    const std::optional<std::uint64_t> seat = parseCount(message.fields.at(1), 2);
    if (!seat || *seat == 0) {
      broken("a seat other than 1 or 2");
      return;
    }
    if (!token.empty() && (answeredCode != code || static_cast<int>(*seat) != base.seat)) {
      broken("another room or seat after rejoining");
      return;
    }
    if (code != answeredCode) {
      transport.nameRoom(answeredCode);
    }
    code = answeredCode;
    token = message.fields.at(2);
    base.roomCode = displayRoomCode(code);
    base.seat = static_cast<int>(*seat);
    base.oneKeyboard = message.fields.size() > 3;
    base.partnerJoined = base.partnerJoined || base.seat == 2;
    seated = true;
    linkDown = false;
    attempts = 0;
    linesThisConnection = 0;
    for (const std::string& line : unsentLines) {
      send(lineMessage(line));
    }
    unsentLines.clear();
    if (readySteps && !base.started) {
      send({"ready", {std::to_string(*readySteps)}});
    }
  }

  void watchAnswered(const Message& message) {
    if (!settings.watch || message.fields.at(0) != code) {
      broken("a room to watch this client did not ask for");
      return;
    }
    base.roomCode = displayRoomCode(code);
    base.watching = true;
    seated = true;
    linkDown = false;
    attempts = 0;
    linesThisConnection = 0;
  }

  static Message lineMessage(std::string_view cp437) {
    Message message{"line", {}};
    if (!cp437.empty()) {
      message.fields.push_back(escapeLine(cp437));
    }
    return message;
  }

  void started(const Message& message) {
    const std::optional<std::uint64_t> from =
        parseCount(message.fields.at(1), std::numeric_limits<std::int32_t>::max());
    if (!from || *from == 0) {
      broken("hashes asked from pass 0");
      return;
    }
    base.started = true;
    base.partnerJoined = true;
    hashFrom = static_cast<int>(*from);
    hashSentThrough = hashFrom - 1;
    sendHashes();
    // Whether the end reached the server before the link broke cannot be told: while the room
    // goes on (it has not said `over`), the end goes again, and the server takes the same end
    // twice as once.
    sendEnd();
  }

  void passArrived(const Message& message) {
    const std::optional<std::uint64_t> pass =
        parseCount(message.fields.at(0), std::numeric_limits<std::int32_t>::max());
    // A watcher that connected again gets every pass again from the first.
    if (pass && base.watching && static_cast<int>(*pass) < nextPass) {
      return;
    }
    if (!pass || static_cast<int>(*pass) != nextPass) {
      broken("pass " + message.fields.at(0) + " where pass " + std::to_string(nextPass) +
             " was due");
      return;
    }
    std::vector<FiledPress> presses;
    for (std::size_t i = 1; i < message.fields.size(); ++i) {
      std::optional<std::string> keyString = keyStringFromName(message.fields[i]);
      if (!keyString) {
        broken("no key named " + message.fields[i]);
        return;
      }
      const PressSource source = sourceOf(message.fields[i], *keyString);
      presses.push_back({std::move(*keyString), source});
    }
    passes.emplace(nextPass, std::move(presses));
    ++nextPass;
    forgetLostPresses(now());
  }

  void lineArrived(const Message& message) {
    if (base.seat != 2 && !base.watching) {
      broken("a typed line sent to seat 1");
      return;
    }
    std::optional<std::string> line =
        message.fields.empty() ? std::string{} : unescapeLine(message.fields.front());
    if (!line) {
      broken("a typed line that is not escaped right");
      return;
    }
    // After a rejoin the server sends every line again; only the new ones count.
    ++linesThisConnection;
    if (linesThisConnection > linesReceived) {
      lines.push_back(std::move(*line));
      ++linesReceived;
    }
  }

  void arrived(const Message& message) {
    const std::string& verb = message.verb;
    if (verb == "room" && !settings.watch) {
      roomAnswered(message);
    } else if (verb == "watching") {
      watchAnswered(message);
    } else if (!seated) {
      if (verb == "refused" || verb == "over") {
        end(joined(message.fields), verb == "refused");
      } else {
        broken("`" + verb + "` before the room was answered");
      }
    } else if (verb == "joined") {
      base.partnerJoined = true;
    } else if (verb == "line") {
      lineArrived(message);
    } else if (verb == "start") {
      started(message);
    } else if (verb == "pass") {
      passArrived(message);
    } else if (verb == "pause") {
      base.pause = joined(message.fields);
      resumeAt.reset();
    } else if (verb == "resume") {
      const std::optional<std::uint64_t> ms = parseCount(message.fields.at(0), 3'600'000);
      if (!ms) {
        broken("a countdown longer than an hour");
        return;
      }
      base.pause.clear();
      resumeAt = now() + std::chrono::milliseconds(*ms);
    } else if (verb == "over" || verb == "refused") {
      base.over = verb == "over";
      end(joined(message.fields), verb == "refused");
    } else {
      broken("`" + verb + "` is not for clients");
    }
  }
};

OnlineClient::OnlineClient(OnlineSettings settings, LinkTransport& transport)
    : state_(std::make_unique<State>(std::move(settings), transport)) {
  State& state = *state_;
  if (!state.settings.create || state.settings.watch) {
    const std::optional<std::string> code = normalizeRoomCode(state.settings.roomCode);
    if (code) {
      state.code = *code;
      transport.nameRoom(*code);
    } else {
      state.end("\"" + state.settings.roomCode + "\" is not a room code (XXXX-XXXX)", true);
    }
  }
}

OnlineClient::~OnlineClient() = default;

void OnlineClient::linkOpened() {
  State& state = *state_;
  // Inside, returns leave the lock early; the callback follows each way.
  [&] {
    const std::lock_guard lock(state.mutex);
    if (!state.base.ended.empty()) {
      return;
    }
    state.connected = true;
    state.attemptPending = false;
    state.send({"hello", {std::string(kProtocolVersion), state.settings.levelsDigest}});
    if (state.settings.watch) {
      state.send({"watch", {state.code}});
    } else if (!state.token.empty()) {
      state.send({"rejoin", {state.code, state.token, std::to_string(state.nextPass)}});
    } else if (state.settings.create) {
      state.send(state.settings.oneKeyboard ? Message{"create", {"one-keyboard"}}
                                            : Message{"create", {}});
    } else {
      state.send({"join", {state.code}});
    }
  }();
  state.tellArrival();
}

void OnlineClient::messageArrived(std::string_view message) {
  State& state = *state_;
  // Inside, returns leave the lock early; the callback follows each way.
  [&] {
    const std::lock_guard lock(state.mutex);
    if (!state.base.ended.empty()) {
      return;
    }
    std::string why;
    const std::optional<Message> parsed = parseMessage(message, Sender::Server, &why);
    if (!parsed) {
      state.broken(why);
    } else {
      state.arrived(*parsed);
    }
    state.wake.notify_all();
  }();
  state.tellArrival();
}

void OnlineClient::linkLost(std::string_view why) {
  State& state = *state_;
  // Inside, returns leave the lock early; the callback follows each way.
  [&] {
    const std::lock_guard lock(state.mutex);
    state.connected = false;
    state.seated = false;
    if (!state.base.ended.empty() || state.hasLeft) {
      return;
    }
    if (state.token.empty() && !state.base.watching) {
      state.end("no connection to the server: " + std::string(why));
      return;
    }
    const TimePoint time = state.now();
    if (!state.linkDown) {
      state.linkDown = true;
      state.lostAt = time;
      state.lostWhy = why;
      state.attempts = 0;
      state.nextAttempt = time;
    } else {
      const auto backoff = std::min<std::chrono::steady_clock::duration>(
          kFirstRetry * (1 << std::min(state.attempts - 1, 8)), kLongestRetry);
      state.nextAttempt = time + backoff;
    }
    state.attemptPending = false;
    state.wake.notify_all();
  }();
  state.tellArrival();
}

void OnlineClient::onArrival(std::function<void()> arrived) {
  const std::lock_guard lock(state_->arrivalMutex);
  state_->arrival = std::move(arrived);
}

RoomStatus OnlineClient::status() const {
  const std::lock_guard lock(state_->mutex);
  return state_->statusAt(state_->now());
}

OnlineClient::Deadline OnlineClient::now() const {
  return state_->now();
}

RoomStatus OnlineClient::waitForChange(const RoomStatus& seen, Deadline deadline) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  RoomStatus current;
  state.waitFor(lock, deadline, [&] {
    current = state.statusAt(state.now());
    return current != seen;
  });
  return state.statusAt(state.now());
}

void OnlineClient::lineTyped(std::string_view cp437) {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  if (!state.settings.create || state.base.started) {
    return;
  }
  if (state.seated) {
    state.send(State::lineMessage(cp437));
  } else {
    state.unsentLines.emplace_back(cp437);
  }
}

std::optional<std::string> OnlineClient::takeTypedLine(Deadline deadline) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.waitFor(lock, deadline, [&] { return !state.lines.empty(); })) {
    return std::nullopt;
  }
  std::string line = std::move(state.lines.front());
  state.lines.pop_front();
  return line;
}

void OnlineClient::ready(std::uint64_t steps) {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  state.readySteps = steps;
  if (state.seated && !state.base.started) {
    state.send({"ready", {std::to_string(steps)}});
  }
}

std::optional<std::vector<FiledPress>> OnlineClient::takePass(int pass, Deadline deadline) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.waitFor(lock, deadline, [&] { return state.passes.contains(pass); })) {
    return std::nullopt;
  }
  auto found = state.passes.find(pass);
  std::vector<FiledPress> presses = std::move(found->second);
  state.passes.erase(state.passes.begin(), std::next(found));
  return presses;
}

bool OnlineClient::pressWaiting(PressSource source) const {
  const State& state = *state_;
  const std::lock_guard lock(state.mutex);
  const TimePoint time = state.now();
  const auto recent = std::count_if(state.recentPresses.begin(), state.recentPresses.end(),
                                    [&](TimePoint sent) { return time - sent < 1s; });
  if (static_cast<std::size_t>(recent) >= kPressesPerSecond) {
    return true;
  }
  const bool sent =
      std::any_of(state.unfiled.begin(), state.unfiled.end(),
                  [&](const SentPress& s) { return s.source == source && !state.lost(s, time); });
  return sent || std::any_of(state.passes.begin(), state.passes.end(), [&](const auto& entry) {
           return std::any_of(entry.second.begin(), entry.second.end(),
                              [&](const FiledPress& filed) { return filed.source == source; });
         });
}

bool OnlineClient::press(std::string_view keyString, PressSource source) {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  state.tendLink();
  if (!state.seated || !state.base.ended.empty() || state.hasLeft || state.settings.watch) {
    return false;
  }
  if (!seatMayGive(state.base.seat, keyString, state.anyKey())) {
    return false;
  }
  std::string name = keyNameOf(keyString);
  if (name.empty()) {
    return false;
  }
  state.send({"key", {name}});
  const TimePoint time = state.now();
  state.forgetLostPresses(time);
  state.recentPresses.push_back(time);
  state.unfiled.push_back({std::move(name), source, time, state.nextPass});
  return true;
}

void OnlineClient::passHashed(int pass, int levels, std::uint32_t hash) {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  if (!state.hashes.empty() && pass <= state.hashes.back().pass) {
    return;
  }
  state.hashes.push_back({pass, levels, hash});
  if (state.hashes.size() > kKeptHashes) {
    state.hashes.pop_front();
  }
  state.sendHashes();
  state.tendLink();
}

void OnlineClient::gameEnded(int passes, int levels, std::string_view how,
                             std::string_view traceDigest) {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  state.endMessage = Message{
      "end",
      {std::to_string(passes), std::to_string(levels), std::string(how), std::string(traceDigest)}};
  state.sendEnd();
}

void OnlineClient::leave() {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  if (!state.base.ended.empty() || state.hasLeft) {
    return;
  }
  state.send({"leave", {}});
  state.hasLeft = true;
  state.linkDown = false;
}

void OnlineClient::keepLinkAlive() {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  state.tendLink();
}

}  // namespace duomaze
