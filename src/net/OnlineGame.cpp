#include "net/OnlineGame.h"

#include <chrono>

#include "game/PlayPass.h"
#include "net/StateHash.h"

namespace duomaze {

namespace {

// The longest a wait for the server holds the window: one display frame.
constexpr auto kDisplayFrame = std::chrono::milliseconds(16);

}  // namespace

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
  if (status.seat == 0) {
    return "waiting for the server";
  }
  const std::string room = "room " + status.roomCode + ": ";
  if (!status.partnerJoined) {
    return room + "waiting for player 2 to join";
  }
  return room + "waiting for player " + std::to_string(3 - status.seat);
}

OnlineHost::OnlineHost(Host& inner, OnlineClient& client, bool seatOne)
    : inner_(inner), client_(client), seatOne_(seatOne), sending_(client) {}

std::optional<std::string> OnlineHost::readConsoleLine() {
  if (seatOne_) {
    std::optional<std::string> line = inner_.readConsoleLine();
    client_.lineTyped(line.value_or(""));
    return line;
  }
  for (;;) {
    if (std::optional<std::string> line = client_.takeTypedLine(client_.now() + kDisplayFrame)) {
      // As the console echoes a typed line and the Enter that ends it.
      inner_.writeConsole(*line + "\n");
      return line;
    }
    const RoomStatus status = client_.status();
    if (!status.ended.empty()) {
      roomEnded(status);
    }
    showStatus(status.seat == 0 || status.started ? roomStatusLine(status)
                                                  : "waiting for player 1 to type the speed");
    inner_.spendDelaySteps(0, nowhere_);
  }
}

void OnlineHost::pumpEvents(KeySink& /*keys*/) {
  inner_.pumpEvents(sending_);
}

void OnlineHost::spendDelaySteps(std::uint64_t /*steps*/, KeySink& /*keys*/) {
  inner_.spendDelaySteps(0, sending_);
  client_.keepLinkAlive();
}

void OnlineHost::showStatus(std::string_view utf8) {
  if (utf8 != status_) {
    status_ = utf8;
    inner_.showStatus(status_);
  }
}

void OnlineHost::keepAlive(const RoomStatus& status) {
  if (!status.ended.empty()) {
    roomEnded(status);
  }
  showStatus(roomStatusLine(status));
  inner_.spendDelaySteps(0, sending_);
  client_.keepLinkAlive();
}

void OnlineHost::roomEnded(const RoomStatus& status) {
  endedWhy_ = "room ended: " + status.ended;
  showStatus(status.ended);
  throw CloseRequested{endedWhy_.c_str()};
}

OnlineObserver::OnlineObserver(OnlineHost& host, Services& services, const TraceDigest& trace)
    : host_(host), client_(host.client()), services_(services), trace_(trace) {}

void OnlineObserver::levelStarted(const GameState& state, std::string_view levelFile) {
  levelFile_ = levelFile;
  if (++levelsStarted_ == 1) {
    client_.ready(delayStepsFor(state.speed));
  }
}

void OnlineObserver::passStarting(int pass) {
  passesPlayed_ = pass;
  std::optional<std::vector<std::string>> presses;
  while (!(presses = client_.takePass(pass, client_.now() + kDisplayFrame))) {
    host_.keepAlive(client_.status());
  }
  host_.showStatus(roomStatusLine(client_.status()));
  for (std::string& keyString : *presses) {
    services_.keyboard.keyPressed(keyString);
    received_.push_back({pass, std::move(keyString)});
  }
}

void OnlineObserver::stateAfterPass(const GameState& state, const MazeGrid& grid) {
  const HashedPass pass{state.passesPlayed, levelFile_, services_.random.seed(),
                        &services_.keyboard};
  client_.passHashed(state.passesPlayed, levelsStarted_, stateHash(pass, state, grid));
}

void OnlineObserver::gameEnded(Outcome outcome) {
  client_.gameEnded(passesPlayed_, levelsStarted_, outcome == Outcome::Won ? "won" : "lost",
                    trace_.hexDigest());
}

void OnlineObserver::runtimeErrorRaised(int code) {
  client_.gameEnded(passesPlayed_, levelsStarted_, "error-" + std::to_string(code),
                    trace_.hexDigest());
}

}  // namespace duomaze
