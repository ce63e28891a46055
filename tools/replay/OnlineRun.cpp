#include "replay/OnlineRun.h"

#include <chrono>
#include <optional>

#include "net/LevelsDigest.h"
#include "net/OnlineClient.h"
#include "net/OnlineGame.h"
#include "net/Protocol.h"
#include "record/KeyRecorder.h"
#include "replay/SignalCheckedHost.h"
#ifdef __EMSCRIPTEN__
#include "PageLink.h"
#else
#include "transport/WebSocketClient.h"
#endif

namespace duomaze {

namespace {

// A server that took the connection but says nothing is not one to wait for.
constexpr std::chrono::seconds kSeatWait{30};
// After this end's outcome, the other end's may take a few passes more.
constexpr std::chrono::seconds kLastWordWait{10};
// The longest a wait for the server goes without looking at the signals.
constexpr std::chrono::milliseconds kSignalLook{50};

// Notes whether the game ended by itself: then the room's end is the game's.
class EndWatcher final : public GameObserver {
 public:
  void gameEnded(Outcome /*outcome*/) override { ended = true; }
  void runtimeErrorRaised(int /*code*/) override { ended = true; }
  bool ended = false;
};

}  // namespace

#ifdef __EMSCRIPTEN__
// Under node the socket is node's WebSocket, which reports on node's event loop: the link is
// also the client's clock, whose waits let that loop run.
struct SeatLink {
  explicit SeatLink(const ServerUrl& server) : link(formatServerUrl(server)) {}
  void start(OnlineClient& client) { link.start(client); }
  void stop() {}
  ClientClock* clock() { return &link; }
  LinkTransport& transport() { return link; }
  PageLink link;
};
#else
// libwebsockets on a thread of its own; the client waits on the steady clock.
struct SeatLink {
  explicit SeatLink(const ServerUrl& server) : socket(server) {}
  void start(OnlineClient& client) { socket.start(eventsFor(client)); }
  void stop() { socket.stop(); }
  static ClientClock* clock() { return nullptr; }
  LinkTransport& transport() { return socket; }
  WebSocketClient socket;
};
#endif

struct OnlineSeat::Parts {
  Parts(const SeatRequest& play, HeadlessHost& headless, const std::filesystem::path& gameFolder)
      : checked(headless),
        transport(play.server),
        client(OnlineSettings{.create = play.create,
                              .roomCode = play.roomCode,
                              .levelsDigest = levelsDigest(gameFolder),
                              .clock = transport.clock(),
                              .watch = play.watch},
               transport.transport()),
        host(checked, client, play.create) {}

  EndSignals signals;
  SignalCheckedHost checked;
  SeatLink transport;
  OnlineClient client;
  OnlineHost host;
  std::optional<OnlineObserver> online;
  EndWatcher endWatcher;
  std::optional<ObserverGroup> group;
};

OnlineSeat::OnlineSeat(const SeatRequest& play, HeadlessHost& headless,
                       const std::filesystem::path& gameFolder)
    : parts_(std::make_unique<Parts>(play, headless, gameFolder)) {
  parts_->transport.start(parts_->client);
}

OnlineSeat::~OnlineSeat() {
  // A seat that goes before the room ended leaves it (a signal, the pass limit): the other
  // player is told at once. Stopping sends what was queued before it closes the link.
  parts_->client.leave();
  // No report of the link may reach the session once it is gone.
  parts_->transport.stop();
}

std::string OnlineSeat::waitForSeat() {
  OnlineClient& client = parts_->client;
  const auto deadline = client.now() + kSeatWait;
  RoomStatus status = client.status();
  while (status.seat == 0 && !status.watching && status.ended.empty() && client.now() < deadline) {
    status = client.waitForChange(status, std::min(deadline, client.now() + kSignalLook));
    throwIfSignalled();
  }
  if (!status.ended.empty()) {
    return status.ended;
  }
  if (status.seat == 0 && !status.watching) {
    return "the server did not answer within " + std::to_string(kSeatWait.count()) + " s";
  }
  return {};
}

std::string OnlineSeat::roomCode() const {
  return parts_->client.status().roomCode;
}

Host& OnlineSeat::host() {
  return parts_->host;
}

GameObserver& OnlineSeat::observer(Services& services, const TraceDigest& trace) {
  parts_->online.emplace(parts_->host, services, trace);
  parts_->group.emplace(std::vector<GameObserver*>{&parts_->endWatcher, &*parts_->online});
  return *parts_->group;
}

bool OnlineSeat::partnerLeft() const {
  const RoomStatus status = parts_->client.status();
  // A watcher has seen the room to its end, however it ended.
  return duomaze::partnerLeft(status.ended) || (status.watching && status.over);
}

std::string OnlineSeat::finish() {
  OnlineClient& client = parts_->client;
  RoomStatus status = client.status();
  if (parts_->endWatcher.ended) {
    const auto deadline = client.now() + kLastWordWait;
    while (status.ended.empty() && client.now() < deadline) {
      status = client.waitForChange(status, std::min(deadline, client.now() + kSignalLook));
      throwIfSignalled();
    }
    return {};
  }
  return status.ended.empty() ? std::string("the game stopped before its end")
                              : "room ended: " + status.ended;
}

}  // namespace duomaze
