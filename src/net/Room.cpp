/*
 * Carries out one room's side of the protocol for the lobby. Each seated message enters through
 * received, which stamps the seat as heard and hands the verb to onLine, onReady, onKey, onHash or
 * onEnd; each returns an empty string or a description of the breach. Two matching ready messages
 * start the pass clock. Accepted presses queue in waiting_, and presses filed into closed passes
 * stay in filed_ so rejoin can replay them. Per-pass hashes are paired across seats through
 * unmatchedHashes_, and two end reports lead to finishGame. finish writes the key log's end line,
 * then sends "over" to both seats and every watcher and closes them.
 */
#include "net/Room.h"

#include <algorithm>
#include <utility>

#include "net/RoomCodes.h"
#include "net/SeatFilter.h"
#include "record/KeyScript.h"

namespace duomaze {

using namespace room_timing;

namespace {

// A field that does not parse gives 0. Capping at 2147483647 keeps the cast to int from
// overflowing.
int toInt(std::string_view decimal) {
  // The parser let through only counts of at most 2147483647.
  return static_cast<int>(parseCount(decimal, 2147483647).value_or(0));
}

// The key log spells a run-time error as the recorder does: "error N".
std::string loggedHow(std::string_view how) {
  // "error-7" becomes "error 7"; any other how is logged unchanged.
  constexpr std::string_view kError = "error-";
  if (how.starts_with(kError)) {
    return "error " + std::string(how.substr(kError.size()));
  }
  return std::string(how);
}

}  // namespace

// Phase stays Waiting until join. Each seat's token comes from the setup, and only seat 1 is taken
// here.
Room::Room(Setup setup, ConnectionId creator, ServerTime now, Outbox& out)
    : setup_(std::move(setup)), out_(out), created_(now), cursor_(now) {
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    seats_.at(i).token = setup_.tokens.at(i);
  }
  Seat& first = seatOf(1);
  first.taken = true;
  first.connection = creator;
  first.lastHeard = now;
  sendTo(1, roomAnswer(1));
  note(std::string("created by connection ") + std::to_string(creator) +
       (setup_.oneKeyboard ? ", one keyboard" : ""));
}

// Only taken seats match, so before a join seat 2's token finds nothing and the result is 0.
int Room::seatWithToken(std::string_view token) const {
  for (int seat = 1; seat <= 2; ++seat) {
    if (seatOf(seat).taken && sameToken(seatOf(seat).token, token)) {
      return seat;
    }
  }
  return 0;
}

bool Room::started() const {
  // Waiting, Lobby and Ended count as not started, so lines and ready are accepted only in the
  // first two.
  return phase_ == Phase::Running || phase_ == Phase::Held || phase_ == Phase::Countdown;
}

std::string Room::roomAnswer(int seat) const {
  // For example "room CODE 2 token", with "one-keyboard" appended when the setup says so.
  Message answer{"room", {setup_.code, std::to_string(seat), seatOf(seat).token}};
  // A joiner learns here that the room takes any key from it.
  if (setup_.oneKeyboard) {
    answer.fields.emplace_back("one-keyboard");
  }
  return formatMessage(answer);
}

void Room::sendTo(int seat, const std::string& text) {
  // A seat with no connection gets nothing, and the text is not kept for it.
  if (const std::optional<ConnectionId> connection = seatOf(seat).connection) {
    out_.send(*connection, text);
  }
}

void Room::sendToSeats(const std::string& text) {
  sendTo(1, text);
  sendTo(2, text);
  for (const ConnectionId watcher : watchers_) {
    out_.send(watcher, text);
  }
}

void Room::note(const std::string& what) {
  out_.note("room " + displayRoomCode(setup_.code) + ": " + what);
}

// Replays every typed line to the joiner; an empty line goes out as a "line" message with no
// fields.
void Room::join(ConnectionId connection, ServerTime now) {
  Seat& second = seatOf(2);
  second.taken = true;
  second.connection = connection;
  second.lastHeard = now;
  phase_ = Phase::Lobby;
  // A creator who left before anyone joined has its two minutes from now.
  if (!seatOf(1).connection) {
    seatOf(1).goneSince = now;
  }
  sendTo(2, roomAnswer(2));
  for (const std::string& line : lines_) {
    sendTo(2, formatMessage({"line", line.empty() ? std::vector<std::string>{}
                                                  : std::vector{escapeLine(line)}}));
  }
  sendTo(1, "joined");
  note("joined by connection " + std::to_string(connection));
}

void Room::rejoin(int seat, ConnectionId connection, int fromPass, ServerTime now) {
  Seat& s = seatOf(seat);
  // The old connection is closed before the seat takes the new one, so one seat never has two
  // links.
  if (s.connection) {
    out_.close(*s.connection);
  }
  s.connection = connection;
  s.lastHeard = now;
  note("player " + std::to_string(seat) + " rejoined on connection " + std::to_string(connection) +
       " from pass " + std::to_string(fromPass));
  sendTo(seat, roomAnswer(seat));
  // Before the start a rejoin only repeats what join and onLine would have sent: "joined" for seat
  // 1, the lines for seat 2.
  if (!started()) {
    if (seat == 1 && seatOf(2).taken) {
      sendTo(1, "joined");
    }
    if (seat == 2) {
      for (const std::string& line : lines_) {
        sendTo(2, formatMessage({"line", line.empty() ? std::vector<std::string>{}
                                                      : std::vector{escapeLine(line)}}));
      }
    }
    return;
  }
  // The hashes of the passes this client will play again, or lost on the old link, are not
  // asked for: the comparison goes on from the first pass it plays from here.
  const int hashFrom = std::max(fromPass, s.lastHashPass + 1);
  if (s.end) {
    s.lastHashPass = std::max(s.lastHashPass, hashFrom - 1);
  } else {
    s.lastHashPass = hashFrom - 1;
  }
  // Drops the other seat's stored hashes for passes this seat will no longer hash, so they wait
  // for no partner.
  std::erase_if(unmatchedHashes_, [&](const auto& entry) {
    return entry.second.seat != seat && entry.first < hashFrom;
  });
  sendTo(seat, startMessage(hashFrom));
  sendPassesFrom(*s.connection, fromPass);
  if (phase_ == Phase::Held) {
    sendTo(seat, "pause " + pauseText_);
  } else if (phase_ == Phase::Countdown) {
    // Rounds up, so 1.2 ms left is sent as 2; a countdown already past due is sent as 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(resumeAt_ - now).count();
    sendTo(seat, "resume " + std::to_string(std::max<std::int64_t>(left, 0)));
  }
}

std::string Room::startMessage(int hashFrom) const {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(interval_).count();
  return formatMessage({"start", {std::to_string(micros), std::to_string(hashFrom)}});
}

void Room::sendPassesFrom(ConnectionId connection, int fromPass) {
  // The search relies on filed_ being in pass order.
  auto key = std::lower_bound(filed_.begin(), filed_.end(), fromPass,
                              [](const FiledKey& filed, int pass) { return filed.pass < pass; });
  // Every closed pass from fromPass on gets a message, even one with no keys, for example "pass 7"
  // alone; when fromPass is past lastClosed_ nothing is sent.
  for (int pass = fromPass; pass <= lastClosed_; ++pass) {
    std::string text = "pass " + std::to_string(pass);
    for (; key != filed_.end() && key->pass == pass; ++key) {
      text += ' ';
      text += keyNames_.at(key->key);
    }
    out_.send(connection, text);
  }
}

void Room::linkLost(int seat, ServerTime now) {
  // The seat stays taken, so its token can still rejoin it; goneSince records when it went.
  Seat& s = seatOf(seat);
  s.connection.reset();
  s.goneSince = now;
  note("player " + std::to_string(seat) + " lost the link");
}

void Room::leave(int seat, ServerTime now) {
  Seat& s = seatOf(seat);
  s.connection.reset();
  s.goneSince = now;
  const std::string who = "player " + std::to_string(seat);
  // A seat whose end was already reported leaves without ending the room.
  if (s.end) {
    note(who + " left after its game ended");
    return;
  }
  finishStopped(who + " left");
}

std::string Room::received(int seat, const Message& message, ServerTime now) {
  // Every message, ping included, refreshes lastHeard before it is handled.
  seatOf(seat).lastHeard = now;
  const std::string& verb = message.verb;
  if (verb == "ping") {
    return {};
  }
  if (verb == "line") {
    return onLine(seat, message);
  }
  if (verb == "ready") {
    return onReady(seat, message, now);
  }
  if (verb == "key") {
    return onKey(seat, message, now);
  }
  if (verb == "hash") {
    return onHash(seat, message);
  }
  if (verb == "end") {
    return onEnd(seat, message);
  }
  // Verbs that parse but do not belong to a seat are reported as a breach.
  return verb + " from a seated connection";
}

std::string Room::onLine(int seat, const Message& message) {
  if (seat != 1) {
    return "line from seat 2";
  }
  if (started()) {
    return "line after the start";
  }
  // At kMostLines further lines are a breach and are not stored.
  if (lines_.size() == kMostLines) {
    return "more than " + std::to_string(kMostLines) + " lines";
  }
  // Stores the line unescaped, but forwards the message exactly as it came.
  lines_.push_back(message.fields.empty() ? std::string{} : *unescapeLine(message.fields[0]));
  if (seatOf(2).taken) {
    sendTo(2, formatMessage(message));
  }
  for (const ConnectionId watcher : watchers_) {
    out_.send(watcher, formatMessage(message));
  }
  return {};
}

std::string Room::onReady(int seat, const Message& message, ServerTime now) {
  if (started()) {
    return "ready after the start";
  }
  const std::uint64_t steps = *parseCount(message.fields[0], UINT64_MAX);
  Seat& s = seatOf(seat);
  // Repeating ready with the same steps is harmless; different steps are a breach.
  if (s.readySteps && *s.readySteps != steps) {
    return "ready again with other steps";
  }
  s.readySteps = steps;
  const Seat& first = seatOf(1);
  const Seat& second = seatOf(2);
  if (!second.taken || !first.readySteps || !second.readySteps) {
    return {};
  }
  if (*first.readySteps != *second.readySteps) {
    // Different speeds end the room before any pass, with 0 passes and 1 level.
    finish("the two games run at different speeds", "the two games run at different speeds", 0, 1);
    return {};
  }
  start(steps, now);
  return {};
}

std::string Room::onKey(int seat, const Message& message, ServerTime now) {
  // The dereference relies on the parser having accepted the key name.
  const std::string keyString = *keyStringFromName(message.fields[0]);
  // A press the seat may not give is dropped without a breach.
  if (!seatMayGive(seat, keyString, setup_.oneKeyboard)) {
    return {};
  }
  std::deque<ServerTime>& recent = seatOf(seat).recentPresses;
  while (!recent.empty() && recent.front() <= now - std::chrono::seconds(1)) {
    recent.pop_front();
  }
  // Beyond 20 presses in any one second for the seat, or 240 waiting in the room, presses are
  // dropped silently.
  if (recent.size() >= kPressesPerSecond || waiting_.size() >= kMostWaitingPresses) {
    return {};
  }
  recent.push_back(now);
  waiting_.push_back(message.fields[0]);
  return {};
}

std::string Room::onHash(int seat, const Message& message) {
  if (!started()) {
    return "hash before the start";
  }
  Seat& s = seatOf(seat);
  const int pass = toInt(message.fields[0]);
  // Each seat must hash the passes in order, one after another, and only closed ones.
  if (pass != s.lastHashPass + 1) {
    return "hash for pass " + std::to_string(pass) + ", expected pass " +
           std::to_string(s.lastHashPass + 1);
  }
  if (pass > lastClosed_) {
    return "hash for pass " + std::to_string(pass) + ", which has not closed";
  }
  s.lastHashPass = pass;
  s.lastHashLevels = toInt(message.fields[1]);
  const int otherSeat = 3 - seat;
  const auto other = unmatchedHashes_.find(pass);
  // When the other seat's hash for this pass is waiting, the pair is settled now: a different hash
  // or level count ends the room as out of step.
  if (other != unmatchedHashes_.end() && other->second.seat == otherSeat) {
    const bool same =
        other->second.hash == message.fields[2] && other->second.levels == s.lastHashLevels;
    unmatchedHashes_.erase(other);
    if (!same) {
      const std::string text = "out of step at pass " + std::to_string(pass);
      finish(text, text, lastClosed_, levelsAtLastPass());
    }
    return {};
  }
  const Seat& o = seatOf(otherSeat);
  // Stored only when the other seat may still send this pass's hash; one that ended or already
  // hashed this pass never will.
  if (!o.end && o.lastHashPass < pass) {
    unmatchedHashes_[pass] = SentHash{seat, s.lastHashLevels, message.fields[2]};
  }
  return {};
}

std::string Room::onEnd(int seat, const Message& message) {
  if (!started()) {
    return "end before the start";
  }
  Seat& s = seatOf(seat);
  const EndReport report{toInt(message.fields[0]), toInt(message.fields[1]), message.fields[2],
                         message.fields[3]};
  // The recorded end is never replaced.
  if (s.end) {
    // A client that lost its link cannot tell whether its end arrived, and says it again after
    // rejoining: the same words change nothing, other ones contradict the first.
    return report == *s.end ? std::string{} : "a second end that differs from the first";
  }
  const int passes = report.passes;
  if (passes > lastClosed_) {
    return "end after pass " + std::to_string(passes) + ", which has not closed";
  }
  s.end = report;
  // Once one seat ends, no more passes close, so the other game ends at the same pass.
  clockStopped_ = true;
  note("player " + std::to_string(seat) + "'s game ended: " + s.end->how + " after " +
       std::to_string(passes) + " passes");
  if (seatOf(3 - seat).end) {
    finishGame();
  }
  return {};
}

void Room::finishGame() {
  const EndReport& first = *seatOf(1).end;
  const EndReport& second = *seatOf(2).end;
  // The key log and the over message use player 1's report even when the two differ; the
  // difference goes only into the note.
  if (first == second) {
    note("both games ended alike, " + first.how + " after " + std::to_string(first.passes) +
         " passes and " + std::to_string(first.levels) + " levels, trace " + first.digest);
  } else {
    const auto describe = [](const EndReport& end) {
      return end.how + " after " + std::to_string(end.passes) + " passes and " +
             std::to_string(end.levels) + " levels, trace " + end.digest;
    };
    note("the games ended differently: player 1 " + describe(first) + "; player 2 " +
         describe(second));
  }
  finish("game over", loggedHow(first.how), first.passes, first.levels);
}

void Room::start(std::uint64_t steps, ServerTime now) {
  // A step count beyond any game's keeps the interval within the clock's range.
  constexpr std::uint64_t kMostSteps = 1'000'000'000'000;
  // steps 200000 gives 20,000,000 ns, a 20 ms pass; steps 50000 gives 5 ms, raised to 10 ms. The
  // cap at 10^12 steps keeps the product at 10^14 ns, within the range.
  interval_ = std::max<std::chrono::nanoseconds>(
      kShortestInterval,
      std::chrono::nanoseconds(static_cast<std::int64_t>(std::min(steps, kMostSteps) * 100)));
  clockBasePass_ = 1;
  // Pass 1 closes one interval after the start.
  clockBase_ = now + interval_;
  phase_ = Phase::Running;
  if (setup_.openKeyLog) {
    keyLog_ = setup_.openKeyLog(setup_.code);
  }
  if (keyLog_) {
    // The header goes into the key log before the start message is sent.
    keyLog_->write(std::string(kVersionLine) + "\n" + std::string(kSpeedLinePrefix) +
                   joinSpeedLines(lines_) + "\n");
  }
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(interval_).count();
  sendToSeats(formatMessage({"start", {std::to_string(micros), "1"}}));
  note("started, a pass every " + std::to_string(micros) + " us");
}

void Room::finish(const std::string& overText, const std::string& howLogged, int passes,
                  int levels) {
  // The key log's end line is written and the file finished before any connection is closed.
  if (keyLog_) {
    keyLog_->write(formatEndLine(RecordedEnd{passes, levels, howLogged}) + "\n");
    keyLog_->finish();
    keyLog_.reset();
  }
  for (int seat = 1; seat <= 2; ++seat) {
    if (const std::optional<ConnectionId> connection = seatOf(seat).connection) {
      out_.send(*connection, "over " + overText);
      out_.close(*connection);
    }
  }
  // Exchanging empties watchers_, so watcherCount is 0 once the room has ended.
  for (const ConnectionId watcher : std::exchange(watchers_, {})) {
    out_.send(watcher, "over " + overText);
    out_.close(watcher);
  }
  phase_ = Phase::Ended;
  note("ended: " + overText);
}

int Room::levelsAtLastPass() const {
  int levels = 0;
  for (const Seat& seat : seats_) {
    // A seat that hashed the last closed pass with a positive level count gives that count.
    // Otherwise the largest count any seat reported is used, raised to at least 1.
    if (seat.lastHashPass == lastClosed_ && seat.lastHashLevels > 0) {
      return seat.lastHashLevels;
    }
    levels = std::max(levels, seat.lastHashLevels);
  }
  // The game draws its first level before it says it is ready.
  return std::max(levels, 1);
}

void Room::finishStopped(const std::string& text) {
  finish(text, text, lastClosed_, levelsAtLastPass());
}

void Room::stop(ServerTime now) {
  // Advancing first closes the passes due by now, so the end line records as many passes as the
  // clock reached.
  advance(now);
  if (phase_ != Phase::Ended) {
    finishStopped("server stopped");
  }
}

}  // namespace duomaze
