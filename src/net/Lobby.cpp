/*
 * Runs the lobby of the online server as an event-driven state machine that does no I/O itself.
 * The caller reports opened, received and closed connections, hello deadlines and room timers, and
 * then drains the actions and log lines that the Outbox collected. All state lives in State:
 * connections by id, live rooms by code, codes of finished rooms, one pending timer per room, open
 * connections per address, and rate records per address. A connection greets with hello and is
 * then unseated, seated in a room, or watching one; received routes each message by that state.
 * After each room event, settle either reschedules the room's timer or removes the finished room
 * and unseats everyone in it.
 */
#include "net/Lobby.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <utility>

#include "net/Outbox.h"
#include "net/Protocol.h"
#include "net/RateWindow.h"
#include "net/Room.h"
#include "net/RoomCodes.h"

namespace duomaze {

namespace {

// What a connection said about itself, and where it sits.
struct Connection {
  std::string address;
  // Set only once opened accepts the connection, so closed decrements the per-address count only
  // for connections that incremented it.
  bool counted = false;  // counts against its address's limit
  bool greeted = false;
  // Taken from the hello. A join, rejoin or watch is refused when it differs from the room's
  // digest.
  std::string levelsDigest;
  std::string room;  // empty while it has no seat
  // 1 for the creator and 2 for the joiner; a rejoin takes the seat its token names. 0 means no
  // seat.
  int seat = 0;
  // presses limits key messages. messages limits every other verb except hash, which neither
  // window counts.
  RateWindow presses;
  RateWindow messages;
  // Set only from an unseated connection, and received sends a watching connection's messages to
  // watcher alone, so a connection does not both sit and watch.
  std::string watching;  // the room it watches, if any
};

// What one address did lately, for its limits a minute.
struct AddressRecord {
  RateWindow creates;
  RateWindow joins;
};

// What became of a code that no longer names a room: codes are never issued twice.
enum class PastRoom { Expired, Ended };

// A refusal's words without what varies from one client to the next: the room's code and any
// number, so that the kinds stay few whatever clients send.
std::string refusalKind(const std::string& why) {
  // Example: "room ABCD-EFGH is full" becomes "room CODE is full", and "protocol version 7, this
  // server speaks ..." becomes "protocol version N, this server speaks ...". A word is a code when
  // it has nine characters with '-' as the fifth. A word that starts with a digit becomes N,
  // keeping any trailing comma.
  std::string kind;
  std::size_t i = 0;
  while (i < why.size()) {
    const std::size_t end = std::min(why.find(' ', i), why.size());
    const std::string_view word(why.data() + i, end - i);
    const bool code = word.size() == 9 && word[4] == '-';
    const bool number = !word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) != 0;
    if (!kind.empty()) {
      kind += ' ';
    }
    if (code) {
      kind += "CODE";
    } else if (number) {
      kind += 'N';
      kind += word.back() == ',' ? "," : "";
    } else {
      kind += word;
    }
    i = end + 1;
  }
  return kind;
}

// Draws for a code that names no room, present or past, before giving up.
constexpr int kCodeDraws = 16;
constexpr auto kMinute = std::chrono::minutes(1);
constexpr auto kSecond = std::chrono::seconds(1);

}  // namespace

// Every Lobby method works on this one instance through state_. The helpers below call one another
// and share out, which gathers sends, closes, timer actions and log lines until the caller takes
// them.
struct Lobby::State {
  LobbySettings settings;
  Outbox out;
  std::map<ConnectionId, Connection> connections;
  std::map<std::string, std::unique_ptr<Room>> rooms;
  std::map<std::string, PastRoom> pastRooms;
  // The wake time last scheduled for each room, or empty when none is pending. settle compares
  // against it so that a Schedule or Cancel goes out only when the time changes.
  std::map<std::string, std::optional<ServerTime>> timers;
  // Counted open connections per address. An entry is erased when its count falls back to zero.
  std::map<std::string, std::size_t> perAddress;
  std::map<std::string, AddressRecord> addresses;
  // Addresses kept when the records were last swept of those idle for a minute.
  std::size_t addressesAfterSweep = 0;
  // How many refusals of each kind, as refusalKind reduces them, for statistics.
  std::map<std::string, std::uint64_t> refusals;

  // The refusal is counted, logged, sent to the client as "refused ..." and the connection closed.
  // Its record stays until closed reports the close.
  void refuse(ConnectionId id, const std::string& why) {
    ++refusals[refusalKind(why)];
    out.note("connection " + std::to_string(id) + " refused: " + why);
    out.send(id, "refused " + why);
    out.close(id);
  }

  // The record of an address's recent rooms and joins; the records of addresses quiet for a
  // minute go once their number has doubled, so a flood from many addresses costs no memory
  // for long.
  AddressRecord& recordOf(const std::string& address, ServerTime now) {
    // Example: if the last sweep kept 10 records, the next one runs once there are more than 84 (2
    // × 10 + 64). The address being looked up is spared, so the returned reference names a live
    // entry.
    if (addresses.size() > 2 * addressesAfterSweep + 64) {
      std::erase_if(addresses, [&](auto& entry) {
        return entry.first != address && entry.second.creates.idle(kMinute, now) &&
               entry.second.joins.idle(kMinute, now);
      });
      addressesAfterSweep = addresses.size();
    }
    return addresses[address];
  }

  // Whether the address may try one more code (join, rejoin, watch) this minute; refused if not.
  bool mayJoin(ConnectionId id, const Connection& connection, ServerTime now) {
    // The try is counted before the code is looked up, so codes that name no room use up the
    // address's budget as well.
    if (!recordOf(connection.address, now)
             .joins.take(settings.limits.joinsPerMinute, kMinute, now)) {
      refuse(id, "too many joins from your address, at most " +
                     std::to_string(settings.limits.joinsPerMinute) + " a minute");
      return false;
    }
    return true;
  }

  // Whether a message keeps within its connection's rates; a flood breaks the protocol.
  bool withinRates(ConnectionId id, Connection& connection, const Message& message,
                   ServerTime now) {
    const ServerLimits& limits = settings.limits;
    // Key presses have their own per-second window; hash messages are never limited here.
    if (message.verb == "key") {
      if (!connection.presses.take(limits.pressesPerSecond, kSecond, now)) {
        breach(id, connection,
               "more than " + std::to_string(limits.pressesPerSecond) + " presses a second", now);
        return false;
      }
    } else if (message.verb != "hash" &&
               !connection.messages.take(limits.messagesPerSecond, kSecond, now)) {
      breach(id, connection,
             "more than " + std::to_string(limits.messagesPerSecond) + " messages a second", now);
      return false;
    }
    return true;
  }

  // Unlike refuse, the close carries the reason and nothing is added to refusals. The connection
  // stops watching and leaves its seat at once, so its room hears of the lost link now, and closed
  // later finds nothing left to undo.
  void breach(ConnectionId id, Connection& connection, const std::string& why, ServerTime now) {
    out.note("connection " + std::to_string(id) + " dropped: " + why);
    out.close(id, why);
    stopWatching(id, connection);
    detach(connection, now);
  }

  // The connection no longer watches its room, which goes on as before.
  void stopWatching(ConnectionId id, Connection& connection) {
    if (connection.watching.empty()) {
      return;
    }
    // Clearing watching before the lookup makes a second call do nothing. The room may already be
    // gone, in which case only the field is cleared.
    if (const auto watched = rooms.find(std::exchange(connection.watching, {}));
        watched != rooms.end()) {
      watched->second->unwatch(id);
    }
  }

  // The connection leaves its seat: its room goes on without it.
  void detach(Connection& connection, ServerTime now) {
    if (connection.room.empty()) {
      return;
    }
    // The seat is cleared before the room is told, so a later detach, from closed for example,
    // returns at once.
    const std::string code = std::exchange(connection.room, {});
    const int seat = std::exchange(connection.seat, 0);
    const auto found = rooms.find(code);
    if (found == rooms.end()) {
      return;
    }
    Room& room = *found->second;
    // The room is brought to now first, so one whose time has already run out ends instead of
    // recording a lost link.
    room.advance(now);
    if (!room.ended()) {
      room.linkLost(seat, now);
    }
    settle(code, now);
  }

  // After an event of a room: its clock brought to now, its timer set, or its end tidied up.
  void settle(const std::string& code, ServerTime now) {
    const auto found = rooms.find(code);
    if (found == rooms.end()) {
      return;
    }
    Room& room = *found->second;
    room.advance(now);
    std::optional<ServerTime>& timer = timers[code];
    if (room.ended()) {
      // The code stays in pastRooms so that a later join, rejoin or watch is told why it is gone,
      // and create never draws it again.
      pastRooms[code] = room.expired() ? PastRoom::Expired : PastRoom::Ended;
      // Every connection still pointing at this room is unseated or stops watching, so no record
      // keeps a code that rooms no longer holds.
      for (auto& [id, connection] : connections) {
        if (connection.room == code) {
          connection.room.clear();
          connection.seat = 0;
        }
        if (connection.watching == code) {
          connection.watching.clear();
        }
      }
      // A pending timer is cancelled before the room goes. Then the timer entry and the room are
      // both erased.
      if (timer) {
        out.actions.push_back(ServerAction{ServerAction::Kind::Cancel, 0, {}, false, code, {}});
      }
      timers.erase(code);
      rooms.erase(found);
      return;
    }
    const std::optional<ServerTime> wake = room.nextWake();
    // Nothing is sent when the wake time is unchanged, including when both are empty.
    if (wake == timer) {
      return;
    }
    timer = wake;
    out.actions.push_back(
        wake ? ServerAction{ServerAction::Kind::Schedule, 0, {}, false, code, *wake}
             : ServerAction{ServerAction::Kind::Cancel, 0, {}, false, code, {}});
  }

  // The room a join, rejoin or watch names, brought up to now; nullptr when the address has
  // tried too many codes this minute or there is no such room (the connection refused).
  Room* roomToEnter(ConnectionId id, const Connection& connection, const std::string& code,
                    ServerTime now) {
    // A connection refused for rate is closed, and no room is advanced.
    if (!mayJoin(id, connection, now)) {
      return nullptr;
    }
    Room* room = roomFor(id, connection, code);
    if (room != nullptr) {
      room->advance(now);
    }
    return room;
  }

  // The room a code names, or nullptr after refusing the connection.
  Room* roomFor(ConnectionId id, const Connection& connection, const std::string& code) {
    const std::string shown = displayRoomCode(code);
    const auto found = rooms.find(code);
    if (found == rooms.end()) {
      const auto past = pastRooms.find(code);
      if (past == pastRooms.end()) {
        refuse(id, "no room " + shown);
      } else if (past->second == PastRoom::Expired) {
        refuse(id, "room " + shown + " has expired");
      } else {
        refuse(id, "room " + shown + " has ended");
      }
      return nullptr;
    }
    // Checked only after the room is known to exist, so a wrong code is reported as such rather
    // than as a level mismatch.
    if (found->second->levelsDigest() != connection.levelsDigest) {
      refuse(id, "your level files differ from the room's");
      return nullptr;
    }
    return found->second.get();
  }

  void create(ConnectionId id, Connection& connection, const Message& message, ServerTime now) {
    const ServerLimits& limits = settings.limits;
    // Only live rooms count against this limit; codes in pastRooms do not.
    if (rooms.size() >= limits.rooms) {
      refuse(id, "the server is full: too many rooms, try again later");
      return;
    }
    if (!recordOf(connection.address, now).creates.take(limits.createsPerMinute, kMinute, now)) {
      refuse(id, "too many new rooms from your address, at most " +
                     std::to_string(limits.createsPerMinute) + " a minute");
      return;
    }
    std::string code;
    // Up to kCodeDraws (16) draws. A code that names a live or past room is dropped, since codes
    // are never handed out twice.
    for (int draw = 0; draw < kCodeDraws && code.empty(); ++draw) {
      code = roomCodeFrom(settings.randomBytes(), settings.codePrefix);
      if (rooms.contains(code) || pastRooms.contains(code)) {
        code.clear();
      }
    }
    if (code.empty()) {
      refuse(id, "no free room code, try again");
      return;
    }
    // The second member is true when the create message carries any field. Each seat's token comes
    // from fresh random bytes, and rejoin later finds the seat by it.
    Room::Setup setup{
        code,
        !message.fields.empty(),
        connection.levelsDigest,
        {seatTokenFrom(settings.randomBytes()), seatTokenFrom(settings.randomBytes())},
        settings.openKeyLog,
        limits.unjoinedLife,
        limits.longestPause};
    // The creator takes seat 1, and settle sets the room's first timer.
    rooms.emplace(code, std::make_unique<Room>(std::move(setup), id, now, out));
    connection.room = code;
    connection.seat = 1;
    settle(code, now);
  }

  void join(ConnectionId id, Connection& connection, const Message& message, ServerTime now) {
    const std::string& code = message.fields[0];
    Room* room = roomToEnter(id, connection, code, now);
    if (room == nullptr) {
      return;
    }
    // roomToEnter has already advanced the room, so one that ran out is caught here, and the
    // settle below removes it.
    if (room->ended() || room->seatTaken(2)) {
      refuse(id, "room " + displayRoomCode(code) + (room->ended() ? " has expired" : " is full"));
      settle(code, now);
      return;
    }
    room->join(id, now);
    connection.room = code;
    connection.seat = 2;
    settle(code, now);
  }

  void rejoin(ConnectionId id, Connection& connection, const Message& message, ServerTime now) {
    const std::string& code = message.fields[0];
    Room* room = roomToEnter(id, connection, code, now);
    if (room == nullptr) {
      return;
    }
    // 0 when no seat holds this token.
    const int seat = room->seatWithToken(message.fields[1]);
    if (room->ended() || seat == 0) {
      refuse(id, room->ended() ? "room " + displayRoomCode(code) + " has ended"
                               : "no such seat in room " + displayRoomCode(code));
      settle(code, now);
      return;
    }
    // The pass is read as a count of at most 2147483647, so it fits in an int.
    const int fromPass = static_cast<int>(*parseCount(message.fields[2], 2147483647));
    // A rejoin may start at most one pass past the last closed pass. Example: with the room at
    // pass 10, a rejoin from pass 11 is accepted and one from 12 breaks the protocol.
    if (fromPass > room->lastClosedPass() + 1) {
      breach(id, connection,
             "rejoin from pass " + std::to_string(fromPass) + ", the room is at pass " +
                 std::to_string(room->lastClosedPass()),
             now);
      return;
    }
    // When the seat still has a connection, that connection's record is unseated, so its later
    // close reports no lost link for a seat the new connection now holds.
    if (const std::optional<ConnectionId> old = room->connectionOf(seat)) {
      if (const auto replaced = connections.find(*old); replaced != connections.end()) {
        replaced->second.room.clear();
        replaced->second.seat = 0;
      }
    }
    room->rejoin(seat, id, fromPass, now);
    connection.room = code;
    connection.seat = seat;
    settle(code, now);
  }

  // Watching counts as a join for the address's limit: it too names a code to try.
  void watch(ConnectionId id, Connection& connection, const Message& message, ServerTime now) {
    const std::string& code = message.fields[0];
    Room* room = roomToEnter(id, connection, code, now);
    if (room == nullptr) {
      return;
    }
    const std::string shown = displayRoomCode(code);
    if (room->ended()) {
      refuse(id, "room " + shown + (room->expired() ? " has expired" : " has ended"));
    } else if (const std::size_t most = settings.limits.watchersPerRoom;
               room->watcherCount() >= most) {
      // Example: with a limit of 1 the refusal reads "has 1 watcher, as many as it takes".
      refuse(id, "room " + shown + " has " + std::to_string(most) +
                     (most == 1 ? " watcher" : " watchers") + ", as many as it takes");
    } else {
      room->watch(id, now);
      connection.watching = code;
    }
    // Settled in every branch, so a room found ended here is removed at once.
    settle(code, now);
  }

  // A watcher gives nothing to the game: its presses are not filed, and any other message
  // but a ping or a leave breaks the protocol.
  void watcher(ConnectionId id, Connection& connection, const Message& message, ServerTime now) {
    if (message.verb == "ping" || message.verb == "key") {
      return;
    }
    if (message.verb == "leave") {
      // Only the watching ends; the watched room goes on as before.
      out.close(id);
      stopWatching(id, connection);
      return;
    }
    breach(id, connection, message.verb + " from a watcher", now);
  }

  // The connection's player leaves its room for good; the connection closes normally.
  void leave(ConnectionId id, Connection& connection, ServerTime now) {
    // Reached only from received for a seated connection whose room was found live, so at finds
    // the room.
    out.close(id);
    const std::string code = std::exchange(connection.room, {});
    const int seat = std::exchange(connection.seat, 0);
    rooms.at(code)->leave(seat, now);
    settle(code, now);
  }

  // A message of a connection without a seat.
  void unseated(ConnectionId id, Connection& connection, const Message& message, ServerTime now) {
    // A hello carries the protocol version first and the level digest second.
    if (message.verb == "hello") {
      if (connection.greeted) {
        breach(id, connection, "a second hello", now);
      } else if (message.fields[0] != kProtocolVersion) {
        refuse(id, "protocol version " + message.fields[0] + ", this server speaks " +
                       std::string(kProtocolVersion));
      } else {
        connection.greeted = true;
        connection.levelsDigest = message.fields[1];
      }
      return;
    }
    if (!connection.greeted) {
      breach(id, connection, message.verb + " before hello", now);
    } else if (message.verb == "create") {
      create(id, connection, message, now);
    } else if (message.verb == "join") {
      join(id, connection, message, now);
    } else if (message.verb == "rejoin") {
      rejoin(id, connection, message, now);
    } else if (message.verb == "watch") {
      watch(id, connection, message, now);
    } else if (message.verb == "leave") {
      // Refused, or the room ended, before the leave arrived: nothing to leave.
      out.close(id);
    } else if (message.verb != "ping") {
      breach(id, connection, message.verb + " without a seat", now);
    }
  }
};

Lobby::Lobby(LobbySettings settings) : state_(std::make_unique<State>()) {
  state_->settings = std::move(settings);
}

Lobby::~Lobby() = default;

// The record is made before any refusal so that closed later finds it. Only a connection that
// passes both limits counts against its address.
void Lobby::opened(ConnectionId connection, std::string_view peerAddress, ServerTime /*now*/) {
  State& s = *state_;
  const ServerLimits& limits = s.settings.limits;
  // Counted before this one joins them.
  const std::size_t alreadyOpen = s.connections.size();
  Connection& record = s.connections[connection];
  record.address = peerAddress;
  // Example: with a limit of 100 and 100 records already kept, the new one is refused. Records of
  // refused connections stay until closed, so they still count here.
  if (alreadyOpen >= limits.connections) {
    s.refuse(connection, "the server is full: too many connections, try again later");
    return;
  }
  std::size_t& open = s.perAddress[record.address];
  if (open >= limits.connectionsPerAddress) {
    s.refuse(connection, "too many connections from your address, at most " +
                             std::to_string(limits.connectionsPerAddress));
    return;
  }
  ++open;
  record.counted = true;
}

// Does nothing for a connection that is gone, has greeted, or is already closing.
void Lobby::helloDue(ConnectionId connection, ServerTime /*now*/) {
  State& s = *state_;
  const auto found = s.connections.find(connection);
  if (found == s.connections.end() || found->second.greeted || s.out.closing.contains(connection)) {
    return;
  }
  const auto within =
      std::chrono::duration_cast<std::chrono::duration<double>>(s.settings.limits.helloWithin);
  // Trailing zeros are cut from the seconds: 10 s prints as "10.000000", then "10.", then "10",
  // and 2.5 s prints as "2.5".
  std::string seconds = std::to_string(within.count());
  seconds.erase(seconds.find_last_not_of('0') + 1);
  if (seconds.ends_with('.')) {
    seconds.pop_back();
  }
  s.refuse(connection, "no hello within " + seconds + " s");
}

void Lobby::received(ConnectionId connection, std::string_view message, bool binary,
                     ServerTime now) {
  State& s = *state_;
  const auto found = s.connections.find(connection);
  // Messages that arrive on a connection being closed are dropped.
  if (found == s.connections.end() || s.out.closing.contains(connection)) {
    return;
  }
  Connection& record = found->second;
  if (binary) {
    s.breach(connection, record, "a binary message", now);
    return;
  }
  // The size is checked before parsing, so an oversized message is never parsed.
  if (message.size() > s.settings.limits.messageBytes) {
    s.breach(connection, record,
             "message over " + std::to_string(s.settings.limits.messageBytes) + " bytes", now);
    return;
  }
  std::string why;
  const std::optional<Message> parsed = parseMessage(message, Sender::Client, &why);
  if (!parsed) {
    s.breach(connection, record, why, now);
    return;
  }
  if (!s.withinRates(connection, record, *parsed, now)) {
    return;
  }
  // Routing order: watchers first, then connections without a seat, then seated players.
  if (!record.watching.empty()) {
    s.watcher(connection, record, *parsed, now);
    return;
  }
  if (record.room.empty()) {
    s.unseated(connection, record, *parsed, now);
    return;
  }
  const std::string code = record.room;
  Room& room = *s.rooms.at(code);
  // Brought to now before the message, so a room that has run out ends instead of acting on it.
  room.advance(now);
  if (room.ended()) {
    s.settle(code, now);
    return;
  }
  if (parsed->verb == "leave") {
    s.leave(connection, record, now);
    return;
  }
  // The room answers with a reason to drop the connection, or an empty string when the message was
  // fine.
  const std::string breach = room.received(record.seat, *parsed, now);
  if (!breach.empty()) {
    s.breach(connection, record, breach, now);
    return;
  }
  s.settle(code, now);
}

void Lobby::closed(ConnectionId connection, ServerTime now) {
  State& s = *state_;
  const auto found = s.connections.find(connection);
  if (found == s.connections.end()) {
    return;
  }
  // The seat and watching are undone before the address count is lowered, and the record itself is
  // erased last.
  s.stopWatching(connection, found->second);
  s.detach(found->second, now);
  if (found->second.counted) {
    const auto open = s.perAddress.find(found->second.address);
    // A counted connection raised this entry in opened, and entries are erased only at zero, so
    // the find succeeds.
    if (--open->second == 0) {
      s.perAddress.erase(open);
    }
  }
  // The id leaves the set of closing connections, so a message or hello deadline for the same id
  // is no longer taken as closing.
  s.out.closing.erase(connection);
  s.connections.erase(found);
}

void Lobby::roomDue(std::string_view room, ServerTime now) {
  State& s = *state_;
  const std::string code(room);
  // A timer for a room already removed is ignored.
  if (!s.rooms.contains(code)) {
    return;
  }
  // The timer that went off is spent.
  s.timers[code].reset();
  s.settle(code, now);
}

void Lobby::stop(ServerTime now) {
  State& s = *state_;
  // The codes are copied first because settle erases ended rooms from the map.
  std::vector<std::string> codes;
  codes.reserve(s.rooms.size());
  for (const auto& [code, room] : s.rooms) {
    codes.push_back(code);
  }
  for (const std::string& code : codes) {
    s.rooms.at(code)->stop(now);
    s.settle(code, now);
  }
  // Every connection not already closing is closed, watchers and unseated ones included.
  for (const auto& [id, connection] : s.connections) {
    if (!s.out.closing.contains(id)) {
      s.out.close(id);
    }
  }
}

std::vector<ServerAction> Lobby::takeActions() {
  // Hands over the collected actions and leaves the list empty, so each action is taken once.
  return std::exchange(state_->out.actions, {});
}

std::vector<std::string> Lobby::takeLogLines() {
  return std::exchange(state_->out.log, {});
}

std::size_t Lobby::roomCount() const {
  return state_->rooms.size();
}

const ServerLimits& Lobby::limits() const {
  return state_->settings.limits;
}

LobbyStatistics Lobby::statistics() const {
  const State& s = *state_;
  LobbyStatistics statistics;
  statistics.rooms = s.rooms.size();
  // Players are connections with a seat and watchers those watching; a connection is counted in at
  // most one of the two.
  statistics.players = static_cast<std::size_t>(
      std::count_if(s.connections.begin(), s.connections.end(),
                    [](const auto& entry) { return !entry.second.room.empty(); }));
  statistics.watchers = static_cast<std::size_t>(
      std::count_if(s.connections.begin(), s.connections.end(),
                    [](const auto& entry) { return !entry.second.watching.empty(); }));
  statistics.passesClosed = s.out.passesClosed;
  statistics.pressesFiled = s.out.pressesFiled;
  statistics.refusals = s.refusals;
  return statistics;
}

}  // namespace duomaze
