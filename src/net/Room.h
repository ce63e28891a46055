#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Lobby.h"
#include "net/Outbox.h"
#include "net/Protocol.h"

namespace duomaze {

namespace room_timing {
using namespace std::chrono_literals;
inline constexpr auto kSilence = 2s;
inline constexpr int kMostPassesBehind = 10;
inline constexpr auto kCountdown = 3s;
inline constexpr auto kLongestPause = 2min;
inline constexpr auto kUnjoinedLife = 10min;
inline constexpr auto kShortestInterval = 10ms;
inline constexpr auto kPauseResend = 1s;
inline constexpr std::size_t kPressesPerSecond = 20;
// Presses waiting for passes to close; a client cannot make the server hold more.
inline constexpr std::size_t kMostWaitingPresses = 240;
// Lines typed at the prompt before the start; the prompt asks again only after a bad answer.
inline constexpr std::size_t kMostLines = 64;
}  // namespace room_timing

// One room: its two seats, the lines typed at the prompt, the pass clock, the filing of
// presses, the comparison of the hashes, the pauses and the key log. The lobby hands it the
// messages of its seats' connections; the room answers through the outbox.
class Room {
 public:
  struct Setup {
    std::string code;
    bool oneKeyboard = false;
    std::string levelsDigest;
    std::array<std::string, 2> tokens;
    std::function<std::unique_ptr<KeyLogFile>(std::string_view)> openKeyLog;
    // A room nobody joined expires; a pause this long ends the room.
    std::chrono::milliseconds unjoinedLife = room_timing::kUnjoinedLife;
    std::chrono::milliseconds longestPause = room_timing::kLongestPause;
  };
  Room(Setup setup, ConnectionId creator, ServerTime now, Outbox& out);

  [[nodiscard]] const std::string& code() const { return setup_.code; }
  [[nodiscard]] const std::string& levelsDigest() const { return setup_.levelsDigest; }
  [[nodiscard]] bool seatTaken(int seat) const { return seatOf(seat).taken; }
  // The seat whose token this is, or 0.
  [[nodiscard]] int seatWithToken(std::string_view token) const;
  [[nodiscard]] int lastClosedPass() const { return lastClosed_; }
  [[nodiscard]] bool ended() const { return phase_ == Phase::Ended; }
  [[nodiscard]] bool expired() const { return expired_; }
  // The connection seated at a seat, if any.
  [[nodiscard]] std::optional<ConnectionId> connectionOf(int seat) const {
    return seatOf(seat).connection;
  }

  // Brings the room's clock to `now`: closes the passes due, pauses, resumes, ends. Every
  // event is preceded by it.
  void advance(ServerTime now);
  // When advance must next run, if ever.
  [[nodiscard]] std::optional<ServerTime> nextWake() const;

  void join(ConnectionId connection, ServerTime now);
  // A new connection of a seat from `fromPass` on; the old one, if any, is closed.
  void rejoin(int seat, ConnectionId connection, int fromPass, ServerTime now);
  // A message of a seat's connection: empty, or how it broke the protocol.
  [[nodiscard]] std::string received(int seat, const Message& message, ServerTime now);
  // The seat's connection is gone: closed by its peer or dropped for a breach.
  void linkLost(int seat, ServerTime now);
  // The seat's player left for good (`leave`): the room ends at once, unless that seat's game
  // had ended already and the other one only has to reach the same pass. Its connection is no
  // longer the seat's.
  void leave(int seat, ServerTime now);
  void stop(ServerTime now);

  // A watcher: it gets the lines typed so far, the start and every closed pass at once, then
  // what the seats get as it happens, and the room's end. It gives nothing to the game.
  void watch(ConnectionId connection, ServerTime now);
  void unwatch(ConnectionId connection);
  [[nodiscard]] std::size_t watcherCount() const { return watchers_.size(); }

 private:
  enum class Phase { Waiting, Lobby, Running, Held, Countdown, Ended };
  struct EndReport {
    int passes = 0;
    int levels = 0;
    std::string how;
    std::string digest;
    friend bool operator==(const EndReport&, const EndReport&) = default;
  };
  struct Seat {
    std::string token;
    bool taken = false;
    std::optional<ConnectionId> connection;
    ServerTime lastHeard{};
    ServerTime goneSince{};
    std::optional<std::uint64_t> readySteps;
    int lastHashPass = 0;
    int lastHashLevels = 0;
    std::optional<EndReport> end;
    std::deque<ServerTime> recentPresses;
  };
  struct Hold {
    int seat = 0;
    std::string text;
  };
  struct SentHash {
    int seat = 0;
    int levels = 0;
    std::string hash;
  };
  // A press filed into a closed pass, kept for a rejoin for as long as the room lives: eight
  // bytes, its key an index into keyNames_, so that an hour of play costs a room kilobytes.
  struct FiledKey {
    int pass = 0;
    std::uint16_t key = 0;
  };

  [[nodiscard]] Seat& seatOf(int seat) { return seats_.at(static_cast<std::size_t>(seat - 1)); }
  [[nodiscard]] const Seat& seatOf(int seat) const {
    return seats_.at(static_cast<std::size_t>(seat - 1));
  }
  [[nodiscard]] bool started() const;
  [[nodiscard]] std::optional<Hold> holdAt(ServerTime t) const;
  [[nodiscard]] ServerTime deadlineOf(int pass) const;
  [[nodiscard]] std::optional<ServerTime> nextDeadline() const;
  [[nodiscard]] std::optional<ServerTime> firstSilence() const;
  [[nodiscard]] std::optional<ServerTime> heldWake() const;
  [[nodiscard]] int levelsAtLastPass() const;

  // The answer to create, join and rejoin.
  [[nodiscard]] std::string roomAnswer(int seat) const;
  void sendToSeats(const std::string& text);
  void sendTo(int seat, const std::string& text);
  void note(const std::string& what);

  std::string onLine(int seat, const Message& message);
  std::string onReady(int seat, const Message& message, ServerTime now);
  std::string onKey(int seat, const Message& message, ServerTime now);
  std::string onHash(int seat, const Message& message);
  std::string onEnd(int seat, const Message& message);

  void start(std::uint64_t steps, ServerTime now);
  void closePass();
  void hold(const Hold& why, ServerTime t);
  void beginCountdown(ServerTime t);
  void resendPauseText(ServerTime now);
  void sendPassesFrom(ConnectionId connection, int fromPass);
  [[nodiscard]] std::string startMessage(int hashFrom) const;
  void finishGame();
  // Ends the room: `over` to both seats, the key log's end line, the log.
  void finish(const std::string& overText, const std::string& howLogged, int passes, int levels);
  // The passes and levels of a room stopped from outside: as far as the pass clock went.
  void finishStopped(const std::string& text);

  Setup setup_;
  Outbox& out_;
  Phase phase_ = Phase::Waiting;
  bool expired_ = false;
  ServerTime created_;
  // Where advance got to: the time of the last event it handled.
  ServerTime cursor_;
  std::array<Seat, 2> seats_;
  std::vector<std::string> lines_;
  std::unique_ptr<KeyLogFile> keyLog_;
  std::vector<ConnectionId> watchers_;

  std::chrono::nanoseconds interval_{};
  ServerTime clockBase_{};  // the deadline of pass clockBasePass_
  int clockBasePass_ = 1;
  int lastClosed_ = 0;
  // No more passes close once a seat said its game ended: the other's ends at the same pass.
  bool clockStopped_ = false;
  std::deque<std::string> waiting_;  // presses not yet filed into a closed pass
  std::vector<FiledKey> filed_;      // every closed pass's presses, for a rejoin
  // The keys filed so far, each once: a seat's keys are few, and all keys a few hundred.
  std::vector<std::string> keyNames_;
  std::map<std::string, std::uint16_t, std::less<>> keyIndex_;
  std::map<int, SentHash> unmatchedHashes_;

  ServerTime heldSince_{};
  ServerTime resumeAt_{};
  std::string pauseText_;
  ServerTime pauseSentAt_{};
};

}  // namespace duomaze
