/*
 * Wraps a real host so that an online game runs at the server's pace. Local presses go through the
 * client to the server instead of into the keyboard buffer. Waits for a pass's presses, or for the
 * speed line seat 1 typed, loop on the client at most a display frame at a time, or sleep on the
 * host's events, which the client's arrival callback wakes. Throughout these waits the window
 * keeps presenting, the link stays alive and the status line follows the room. OnlineObserver ties
 * the game's hooks to the room: ready, each pass's filed presses, the state hash after each pass,
 * and the outcome or a leave at the end.
 */
#include "net/OnlineGame.h"

#include <chrono>

#include "game/PlayPass.h"
#include "net/StateHash.h"

namespace duomaze {

namespace {

// The longest a wait for the server holds the window: one display frame.
constexpr auto kDisplayFrame = std::chrono::milliseconds(16);
// The longest a host with events sleeps on them while the game waits for the server, when
// nothing arrives: the ping and a countdown in the status line follow at this pace.
constexpr auto kEventWaitLimit = std::chrono::milliseconds(250);

}  // namespace

// The checks go in priority order: a room that ended outranks a pause, and a pause outranks the
// empty line shown while the game runs. Only before the start do the watcher, unseated and partner
// cases apply.
std::string roomStatusLine(const RoomStatus& status) {
  if (!status.ended.empty()) {
    return status.ended;
  }
  if (!status.pause.empty()) {
    return status.pause;
  }
  if (status.started) {
    return {};
  }
  if (status.watching) {
    return "watching room " + status.roomCode + ": waiting for the game to start";
  }
  if (status.seat == 0) {
    return "waiting for the server";
  }
  const std::string room = "room " + status.roomCode + ": ";
  if (!status.partnerJoined) {
    return room + "waiting for player 2 to join";
  }
  // 3 - seat names the other seat: seat 1 gets "waiting for player 2", seat 2 gets "waiting for
  // player 1".
  return room + "waiting for player " + std::to_string(3 - status.seat);
}

bool partnerLeft(std::string_view roomEnd) {
  return roomEnd == "player 1 left" || roomEnd == "player 2 left";
}

OnlineHost::OnlineHost(Host& inner, OnlineClient& client, bool seatOne)
    : inner_(inner), client_(client), seatOne_(seatOne) {
  // The client calls this on the transport's thread, so that an inner host sleeping in
  // waitForEvents wakes when a message arrives. It captures inner by reference, which is why the
  // destructor clears it.
  client_.onArrival([&inner] { inner.wakeUp(); });
}

OnlineHost::~OnlineHost() {
  // An empty function stops the calls and returns only after a call under way has ended, so no
  // wakeUp reaches the inner host once this object is gone.
  client_.onArrival({});
}

std::optional<std::string> OnlineHost::readConsoleLine() {
  // Seat 1 reads the prompt itself and forwards the line. An end of input is sent as an empty
  // line, but only real lines are recorded.
  if (seatOne_) {
    std::optional<std::string> line = inner_.readConsoleLine();
    client_.lineTyped(line.value_or(""));
    if (line) {
      typedLines_.push_back(*line);
    }
    return line;
  }
  // Seat 2 cannot type the speed. Each attempt waits at most one frame, and between attempts the
  // window presents and its presses go to nowhere_.
  for (;;) {
    if (std::optional<std::string> line = client_.takeTypedLine(client_.now() + kDisplayFrame)) {
      // As the console echoes a typed line and the Enter that ends it.
      inner_.writeConsole(*line + "\n");
      typedLines_.push_back(*line);
      return line;
    }
    const RoomStatus status = client_.status();
    if (!status.ended.empty()) {
      roomEnded(status);
    }
    showStatus(status.seat == 0 || status.started ? roomStatusLine(status)
                                                  : "waiting for player 1 to type the speed");
    // Zero steps: the online delay spends no time, it only lets the inner host present and take
    // events.
    inner_.spendDelaySteps(0, nowhere_);
  }
}

void OnlineHost::pumpEvents(KeySink& keys) {
  SendingSink sending(client_, keys);
  inner_.pumpEvents(sending);
}

// The steps are ignored because the server's pass clock paces the game; this only pumps events,
// sending presses, and pings when the link was quiet.
void OnlineHost::spendDelaySteps(std::uint64_t /*steps*/, KeySink& keys) {
  SendingSink sending(client_, keys);
  inner_.spendDelaySteps(0, sending);
  client_.keepLinkAlive();
}

void OnlineHost::waitForEvents(std::chrono::steady_clock::time_point deadline, KeySink& keys) {
  SendingSink sending(client_, keys);
  inner_.waitForEvents(deadline, sending);
}

void OnlineHost::showStatus(std::string_view utf8) {
  // Only a change reaches the inner host, so the loops that call this every frame with the same
  // text cost nothing extra.
  if (utf8 != status_) {
    status_ = utf8;
    inner_.showStatus(status_);
  }
}

void OnlineHost::keepAlive(const RoomStatus& status, const KeySink& keyboard) {
  if (!status.ended.empty()) {
    roomEnded(status);
  }
  showStatus(roomStatusLine(status));
  SendingSink sending(client_, keyboard);
  // A host with events sleeps up to kEventWaitLimit, and an arrival ends that sleep early. Any
  // other host only pumps once, since awaitPass already waited a frame on the client.
  if (inner_.hasEventWait()) {
    inner_.waitForEvents(std::chrono::steady_clock::now() + kEventWaitLimit, sending);
  } else {
    inner_.spendDelaySteps(0, sending);
  }
  client_.keepLinkAlive();
}

std::vector<FiledPress> OnlineHost::awaitPass(int pass, const KeySink& keyboard) {
  for (;;) {
    // A wakeUp that comes after this look ends the event wait below at once.
    const OnlineClient::Deadline deadline =
        inner_.hasEventWait() ? client_.now() : client_.now() + kDisplayFrame;
    if (std::optional<std::vector<FiledPress>> presses = client_.takePass(pass, deadline)) {
      return std::move(*presses);
    }
    // When the room has ended, keepAlive throws CloseRequested, which is the only way out of this
    // loop besides the presses arriving.
    keepAlive(client_.status(), keyboard);
  }
}

void OnlineHost::roomEnded(const RoomStatus& status) {
  // CloseRequested carries c_str() of this member, so the text has to live in the object rather
  // than in a local that the throw would destroy.
  endedWhy_ = "room ended: " + status.ended;
  showStatus(status.ended);
  throw CloseRequested{endedWhy_.c_str()};
}

OnlineObserver::OnlineObserver(OnlineHost& host, Services& services, const TraceDigest& trace)
    : host_(host), client_(host.client()), services_(services), trace_(trace) {}

void OnlineObserver::levelStarted(const GameState& state, std::string_view levelFile) {
  levelFile_ = levelFile;
  // Only the first level sends ready, with the delay steps for the state's speed; later levels
  // only update the level file for the hash.
  if (++levelsStarted_ == 1) {
    client_.ready(delayStepsFor(state.speed));
  }
}

void OnlineObserver::passStarting(int pass) {
  // Kept for the end message, which reports how many passes were played.
  passesPlayed_ = pass;
  std::vector<FiledPress> presses = host_.awaitPass(pass, services_.keyboard);
  host_.showStatus(roomStatusLine(client_.status()));
  for (FiledPress& press : presses) {
    // This end's presses wait in the buffer as from the key that gave them, holding back its
    // repeats until the game takes them.
    services_.keyboard.keyPressedBy(press.keyString, press.source);
    // Recorded by pass, so that receivedKeys forms the key script this game played.
    received_.push_back({pass, std::move(press.keyString)});
  }
}

void OnlineObserver::stateAfterPass(const GameState& state, const MazeGrid& grid) {
  // The hash covers the pass number, the level file, the random seed and the keyboard buffer,
  // besides the state and grid.
  const HashedPass pass{state.passesPlayed, levelFile_, services_.random.seed(),
                        &services_.keyboard};
  client_.passHashed(state.passesPlayed, levelsStarted_, stateHash(pass, state, grid));
}

void OnlineObserver::gameEnded(Outcome outcome) {
  // Marks that the end was reported, so that runStopped does not also send leave.
  endSaid_ = true;
  client_.gameEnded(passesPlayed_, levelsStarted_, outcome == Outcome::Won ? "won" : "lost",
                    trace_.hexDigest());
}

void OnlineObserver::runtimeErrorRaised(int code) {
  endSaid_ = true;
  client_.gameEnded(passesPlayed_, levelsStarted_, "error-" + std::to_string(code),
                    trace_.hexDigest());
}

void OnlineObserver::runStopped(std::string_view /*why*/) {
  // The leave is sent only when neither gameEnded nor runtimeErrorRaised reported the end already.
  if (!endSaid_) {
    client_.leave();
  }
}

}  // namespace duomaze
