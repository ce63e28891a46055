#include "OnlineSession.h"

#include <chrono>
#include <optional>

#include "net/LevelsDigest.h"
#include "net/OnlineClient.h"
#include "net/OnlineGame.h"
#include "record/KeyRecorder.h"
#include "transport/WebSocketClient.h"

namespace duomaze {

namespace {

// How often the start-up screen looks at the window while it waits for the room: about a
// display frame.
constexpr std::chrono::milliseconds kLookInterval{16};
// A server that took the connection but says nothing is not one to wait for.
constexpr std::chrono::seconds kSeatWait{30};
// After this end's outcome, the other end's may take a few passes more.
constexpr std::chrono::seconds kLastWordWait{10};
constexpr std::string_view kEscape = "\x1b";

// Takes the window's key presses while the start-up screen waits: Escape leaves.
class WaitingKeys final : public KeySink {
 public:
  void keyPressed(std::string_view keyString) override { escape = escape || keyString == kEscape; }
  bool escape = false;
};

}  // namespace

struct OnlineSession::Parts {
  Parts(const SeatRequest& seat, const std::filesystem::path& gameFolder, ProgramHost& host)
      : request(seat),
        window(host),
        transport(seat.server),
        client(OnlineSettings{.create = seat.create,
                              .roomCode = seat.roomCode,
                              .levelsDigest = levelsDigest(gameFolder),
                              .watch = seat.watch},
               transport),
        online(host, client, seat.create) {}

  // Waits about a display frame for news of the room, keeping the window alive. Throws
  // CloseRequested when the window was closed.
  RoomStatus look(const RoomStatus& seen, WaitingKeys& keys) {
    RoomStatus status = client.waitForChange(seen, client.now() + kLookInterval);
    window.spendDelaySteps(0, keys);
    return status;
  }

  const SeatRequest request;
  ProgramHost& window;
  WebSocketClient transport;
  OnlineClient client;
  OnlineHost online;
  std::optional<OnlineObserver> observer;
};

OnlineSession::OnlineSession(const SeatRequest& seat, const std::filesystem::path& gameFolder,
                             ProgramHost& window)
    : parts_(std::make_unique<Parts>(seat, gameFolder, window)) {
  parts_->transport.start(eventsFor(parts_->client));
}

OnlineSession::~OnlineSession() {
  // A player who goes before the room ended leaves it, whatever made the program end (Escape
  // at the start-up screen, the window closed, a signal): the other player is told at once.
  // Stopping sends what was queued before it closes the link.
  parts_->client.leave();
  // No report of the link may reach the session once it is gone.
  parts_->transport.stop();
}

SeatStart OnlineSession::waitForStart() {
  Parts& parts = *parts_;
  ProgramHost& window = parts.window;
  const std::string url = formatServerUrl(parts.request.server);
  window.writeConsole("Connecting to " + url + " ...\n");
  WaitingKeys keys;
  RoomStatus status = parts.client.status();
  bool seated = false;
  const auto seatDeadline = parts.client.now() + kSeatWait;
  try {
    for (;;) {
      if (!status.ended.empty()) {
        return {SeatStart::Kind::Refused, status.ended};
      }
      if (keys.escape) {
        return {SeatStart::Kind::Left, {}};
      }
      if (status.watching) {
        window.nameSession("watching room " + status.roomCode);
        window.writeConsole("\nWatching room " + status.roomCode + ".\n\n");
        return {};
      }
      if (!seated && status.seat == 0 && parts.client.now() >= seatDeadline) {
        return {SeatStart::Kind::Refused,
                "the server did not answer within " + std::to_string(kSeatWait.count()) + " s"};
      }
      if (!seated && status.seat != 0) {
        seated = true;
        const std::string code = status.roomCode;
        window.nameSession("room " + code + " - player " + std::to_string(status.seat));
        if (parts.request.create) {
          window.writeConsole("\nRoom " + code +
                              "\n\nThe other player joins with:\n  duomaze --server " + url +
                              " --join " + code + "\n\nWaiting for player 2 ...\n");
        } else {
          window.writeConsole("\nRoom " + code + ": you play player 2.\n" +
                              "Player 1 types the speed.\n\n");
          return {};
        }
      }
      if (seated && status.partnerJoined) {
        window.writeConsole("Player 2 joined.\n\n");
        return {};
      }
      status = parts.look(status, keys);
    }
  } catch (const CloseRequested&) {
    return {SeatStart::Kind::Left, {}};
  }
}

Host& OnlineSession::host() {
  return parts_->online;
}

GameObserver& OnlineSession::observer(Services& services, const TraceDigest& trace) {
  return parts_->observer.emplace(parts_->online, services, trace);
}

const std::vector<std::string>& OnlineSession::typedLines() const {
  return parts_->online.typedLines();
}

std::string OnlineSession::finish(bool gameEnded) {
  Parts& parts = *parts_;
  RoomStatus status = parts.client.status();
  // A watcher has seen the room to its end, however it ended; the status line says how.
  if (status.watching && status.over) {
    return {};
  }
  if (!gameEnded) {
    return status.ended;
  }
  WaitingKeys keys;
  const auto deadline = parts.client.now() + kLastWordWait;
  try {
    while (status.ended.empty() && parts.client.now() < deadline) {
      status = parts.look(status, keys);
    }
  } catch (const CloseRequested&) {
    // Closing the window ends the wait; the closing screen then ends at once.
  }
  return {};
}

}  // namespace duomaze
