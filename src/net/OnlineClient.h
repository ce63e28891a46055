#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Host.h"

namespace duomaze {

// The client's end of the connection to the server, as its transport offers it. send and
// reconnect may be called from any thread; the transport queues them for its own.
class LinkTransport {
 public:
  virtual ~LinkTransport() = default;
  // One text message to the server, in order; dropped while no connection is open.
  virtual void send(std::string message) = 0;
  // Opens a new connection after a lost one; the transport reports linkOpened or linkLost.
  virtual void reconnect() = 0;
  // The room this client belongs to (its code without the dash), from before the first
  // connection for a join or a watch and from the server's answer for a creation: every
  // connection opened later names it, so that a proxy in front of several servers finds the
  // one holding the room. A transport that talks to one server may ignore it.
  virtual void nameRoom(std::string_view /*roomCode*/) {}
};

// The client's time: the steady clock, or a test's virtual clock that decides when a wait ends.
class ClientClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~ClientClock() = default;
  [[nodiscard]] virtual TimePoint now() = 0;
  // Blocks until `wake` is notified or the deadline has passed; `lock` holds the client's
  // mutex, which the wait releases and holds again on return. It may return early: the caller
  // checks what it waits for again.
  virtual void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                         TimePoint deadline) = 0;
};

struct OnlineSettings {
  // Create a room (seat 1), else join `roomCode` (seat 2).
  bool create = true;
  // Only with create: either seat may give any key.
  bool oneKeyboard = false;
  // The code to join or watch, as typed: either letter case, with or without the dash.
  std::string roomCode;
  // The SHA-256 of the level chain and pictures, 64 lowercase hex digits.
  std::string levelsDigest;
  // The clock of the waits, the pings and the reconnection; the steady clock when null. It
  // must outlive the client.
  ClientClock* clock = nullptr;
  // Watch `roomCode` instead of taking a seat: the game follows the room and sends nothing.
  bool watch = false;
};

// What the client knows of its room, for the start-up screen, the window title and the
// pause banner.
struct RoomStatus {
  std::string roomCode;   // XXXX-XXXX, empty until the server answered
  int seat = 0;           // 1 or 2, 0 until the server answered and for a watcher
  bool watching = false;  // the server lets this client watch the room
  bool partnerJoined = false;
  // The room takes any key from either seat (the server said so when it seated this client).
  bool oneKeyboard = false;
  bool started = false;
  // Why the room's clock stands still, empty while it runs; with the countdown when resuming.
  std::string pause;
  // The room ended or the server refused us: the server's words. The game cannot go on.
  std::string ended;
  bool refused = false;
  // The server said the room ended (`over`), as against a link that could not be made again.
  bool over = false;
  friend bool operator==(const RoomStatus&, const RoomStatus&) = default;
};

// A press the server filed, as the game's keyboard buffer takes it: the key string, and the
// source this end gave it from (a physical key, a pad) when it was this end's own press;
// kKeyboardPress for the other seat's.
struct FiledPress {
  std::string keyString;
  PressSource source = kKeyboardPress;
  friend bool operator==(const FiledPress&, const FiledPress&) = default;
};

// One client's side of an online game: it speaks the protocol of docs/online-protocol.md over
// a LinkTransport. Thread-safe: the transport's thread reports what arrives, the game's thread
// waits for what it needs on a condition variable with a deadline, so that an arrival wakes it
// at once.
class OnlineClient {
 public:
  OnlineClient(OnlineSettings settings, LinkTransport& transport);
  ~OnlineClient();
  OnlineClient(const OnlineClient&) = delete;
  OnlineClient& operator=(const OnlineClient&) = delete;

  // The transport's thread.
  void linkOpened();
  void messageArrived(std::string_view message);
  void linkLost(std::string_view why);
  // Called on the transport's thread after each of the three above changed what the client
  // knows, outside the client's lock: a host that sleeps on its own events is woken by it. An
  // empty function stops the calls; it returns after any call under way ended.
  void onArrival(std::function<void()> arrived);

  // The game's thread. Every wait returns at the deadline, or as soon as something arrived.
  using Deadline = std::chrono::steady_clock::time_point;
  [[nodiscard]] RoomStatus status() const;
  // The client's clock: deadlines for the waits are counted from it.
  [[nodiscard]] Deadline now() const;
  // Waits until the status changed since `seen` or the deadline; returns the status.
  RoomStatus waitForChange(const RoomStatus& seen, Deadline deadline);
  // Seat 1: a line typed at the speed prompt goes to the other end.
  void lineTyped(std::string_view cp437);
  // Seat 2: the next line seat 1 typed, when it arrived by the deadline; nullopt else (check
  // status().ended).
  std::optional<std::string> takeTypedLine(Deadline deadline);
  // The game is about to play pass 1 with `steps` counting steps a pass.
  void ready(std::uint64_t steps);
  // The presses filed for `pass`, in the order the server filed them, when they arrived by the
  // deadline. This end's own presses come with the source they were given from.
  std::optional<std::vector<FiledPress>> takePass(int pass, Deadline deadline);
  // A local press of `source`: sent at once when this seat may give the key, else dropped.
  // Returns whether it was sent.
  bool press(std::string_view keyString, PressSource source = kKeyboardPress);
  // Whether a press of `source` still waits: sent and not yet handed to the game in its pass, as
  // a press waits in the keyboard buffer at one keyboard until the game takes it; or the seat
  // sent as many presses in the last second as the server files. A held key's repeats are held
  // back meanwhile, so that it gives at most one press a pass. A press that does not come back
  // (the server did not file it) stops waiting after a while.
  [[nodiscard]] bool pressWaiting(PressSource source) const;
  // After every pass: the state hash and the levels started; sent from the pass the server
  // named.
  void passHashed(int pass, int levels, std::uint32_t hash);
  // The game ended by itself: how (won, lost, error-N) and the SHA-256 of the trace.
  void gameEnded(int passes, int levels, std::string_view how, std::string_view traceDigest);
  // Sends ping when nothing was sent for a second; the game's thread calls it while it waits.
  void keepLinkAlive();
  // This player leaves the room for good, before its game ended by itself (the window closed,
  // a signal, the program stopped): the server ends the room at once and tells the other
  // player, instead of pausing it for a lost link. Nothing is sent afterwards. Nothing happens
  // when the room has ended already or no connection is open.
  void leave();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace duomaze
