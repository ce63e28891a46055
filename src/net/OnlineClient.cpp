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

  // The status without the countdown, which status() works out from resumeAt.
  RoomStatus base;
  std::optional<TimePoint> resumeAt;
  std::string code;  // 8 characters, as the protocol sends it
  std::string token;
  bool connected = false;
  bool seated = false;  // the server answered this connection with `room`

  // Reconnection after a lost link.
  bool linkDown = false;
  bool attemptPending = false;
  int attempts = 0;
  TimePoint lostAt{};
  TimePoint nextAttempt{};
  std::string lostWhy;

  TimePoint lastSent{};
  int nextPass = 1;  // the first pass not received
  std::map<int, std::vector<std::string>> passes;
  std::deque<std::string> lines;  // seat 2: typed lines not yet taken
  int linesReceived = 0;
  int linesThisConnection = 0;
  std::vector<std::string> unsentLines;  // seat 1: typed before the room was there
  std::optional<std::uint64_t> readySteps;
  int hashFrom = 1;
  int hashSentThrough = 0;
  std::deque<PassHash> hashes;
  std::optional<Message> endMessage;
  int endPasses = 0;
  bool endSent = false;

  TimePoint now() const { return settings.clock->now(); }

  void send(const Message& message) {
    if (!connected) {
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
    if (!base.ended.empty()) {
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
      endSent = true;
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
    code = answeredCode;
    token = message.fields.at(2);
    base.roomCode = displayRoomCode(code);
    base.seat = static_cast<int>(*seat);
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
    // The server takes one end a seat. It asks again for hashes up to the last pass only when
    // it has not heard the end, which follows them; otherwise it got the end with them, or
    // missed that alone, which cannot be told apart: the end is not sent twice.
    if (endMessage && (!endSent || hashFrom <= endPasses)) {
      sendEnd();
    }
  }

  void passArrived(const Message& message) {
    const std::optional<std::uint64_t> pass =
        parseCount(message.fields.at(0), std::numeric_limits<std::int32_t>::max());
    if (!pass || static_cast<int>(*pass) != nextPass) {
      broken("pass " + message.fields.at(0) + " where pass " + std::to_string(nextPass) +
             " was due");
      return;
    }
    std::vector<std::string> keyStrings;
    for (std::size_t i = 1; i < message.fields.size(); ++i) {
      std::optional<std::string> keyString = keyStringFromName(message.fields[i]);
      if (!keyString) {
        broken("no key named " + message.fields[i]);
        return;
      }
      keyStrings.push_back(std::move(*keyString));
    }
    passes.emplace(nextPass, std::move(keyStrings));
    ++nextPass;
  }

  void lineArrived(const Message& message) {
    if (base.seat != 2) {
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
    if (verb == "room") {
      roomAnswered(message);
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
      end(joined(message.fields), verb == "refused");
    } else {
      broken("`" + verb + "` is not for clients");
    }
  }
};

OnlineClient::OnlineClient(OnlineSettings settings, LinkTransport& transport)
    : state_(std::make_unique<State>(std::move(settings), transport)) {
  State& state = *state_;
  if (!state.settings.create) {
    const std::optional<std::string> code = normalizeRoomCode(state.settings.roomCode);
    if (code) {
      state.code = *code;
    } else {
      state.end("\"" + state.settings.roomCode + "\" is not a room code (XXXX-XXXX)", true);
    }
  }
}

OnlineClient::~OnlineClient() = default;

void OnlineClient::linkOpened() {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  if (!state.base.ended.empty()) {
    return;
  }
  state.connected = true;
  state.attemptPending = false;
  state.send({"hello", {std::string(kProtocolVersion), state.settings.levelsDigest}});
  if (!state.token.empty()) {
    state.send({"rejoin", {state.code, state.token, std::to_string(state.nextPass)}});
  } else if (state.settings.create) {
    state.send(state.settings.oneKeyboard ? Message{"create", {"one-keyboard"}}
                                          : Message{"create", {}});
  } else {
    state.send({"join", {state.code}});
  }
}

void OnlineClient::messageArrived(std::string_view message) {
  State& state = *state_;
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
}

void OnlineClient::linkLost(std::string_view why) {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  state.connected = false;
  state.seated = false;
  if (!state.base.ended.empty()) {
    return;
  }
  if (state.token.empty()) {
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

std::optional<std::vector<std::string>> OnlineClient::takePass(int pass, Deadline deadline) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (!state.waitFor(lock, deadline, [&] { return state.passes.contains(pass); })) {
    return std::nullopt;
  }
  auto found = state.passes.find(pass);
  std::vector<std::string> keyStrings = std::move(found->second);
  state.passes.erase(state.passes.begin(), std::next(found));
  return keyStrings;
}

bool OnlineClient::press(std::string_view keyString) {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  state.tendLink();
  if (!state.seated || !state.base.ended.empty()) {
    return false;
  }
  // A joiner is not told whether the room takes any key: it gives its own seat's.
  const bool anyKey = state.settings.create && state.settings.oneKeyboard;
  if (!seatMayGive(state.base.seat, keyString, anyKey)) {
    return false;
  }
  const std::string name = keyNameOf(keyString);
  if (name.empty()) {
    return false;
  }
  state.send({"key", {name}});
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
  state.endPasses = passes;
  state.endMessage = Message{
      "end",
      {std::to_string(passes), std::to_string(levels), std::string(how), std::string(traceDigest)}};
  state.sendEnd();
}

void OnlineClient::keepLinkAlive() {
  State& state = *state_;
  const std::lock_guard lock(state.mutex);
  state.tendLink();
}

}  // namespace duomaze
