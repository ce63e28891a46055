#include "PageRoom.h"

#include <emscripten.h>

#include <array>
#include <chrono>
#include <sstream>
#include <vector>

#include "PageLink.h"
#include "PageObserver.h"
#include "game/RunGame.h"
#include "hosts/web/WebHost.h"
#include "net/LevelsDigest.h"
#include "net/OnlineClient.h"
#include "net/OnlineGame.h"
#include "net/TraceDigest.h"
#include "record/KeyRecorder.h"
#include "record/TraceWriter.h"
#include "screen/Services.h"

// The page's side (index.html). The bodies are JavaScript, which clang-format would take for C++.
// NOLINTBEGIN
// clang-format off
EM_JS(int, duomazeRoomRequest, (char* buffer, int size), {
  const request = Module.duomazeRoomRequest();
  stringToUTF8(request, buffer, size);
  return request.length;
});
EM_JS(int, duomazeKeepsTrace, (), { return Module.duomazeKeepsTrace() ? 1 : 0; });
EM_JS(void, duomazeRoom, (const char* code, int seat), { Module.duomazeRoom(UTF8ToString(code), seat); });
EM_JS(void, duomazeRoomFailed, (int refused, const char* why), {
  Module.duomazeRoomFailed(refused !== 0, UTF8ToString(why));
});
EM_JS(void, duomazeRoomOver, (const char* why), { Module.duomazeRoomOver(UTF8ToString(why)); });
EM_JS(void, duomazeTrace, (const char* text), { Module.duomazeTrace(UTF8ToString(text)); });
// clang-format on
// NOLINTEND

namespace duomaze {

namespace {

// The game folder bundled into the page.
constexpr const char* kGameFolder = "/game";
// The longest request: the verb (create, join, watch), a WebSocket address and a room code.
constexpr std::size_t kRequestBytes = 4096;
// How often the start-up screen looks at the room: about a display frame.
constexpr std::chrono::milliseconds kLookInterval{16};
// A server that took the connection but says nothing is not one to wait for.
constexpr std::chrono::seconds kSeatWait{30};
// After this end's outcome, the other end's may take a few passes more.
constexpr std::chrono::seconds kLastWordWait{10};

// Presses on the start-up screen go nowhere: the game has not begun.
class NoKeys final : public KeySink {
 public:
  void keyPressed(std::string_view /*keyString*/) override {}
};

// Notes whether the game ended by itself: then the room's end is the game's.
class EndWatcher final : public GameObserver {
 public:
  void gameEnded(Outcome /*outcome*/) override { ended = true; }
  void runtimeErrorRaised(int /*code*/) override { ended = true; }
  bool ended = false;
};

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    found.push_back(word);
  }
  return found;
}

// Waits on the start-up screen until the room is there (and, for its creator, until the other
// player joined). Returns the status it ended on: ended is set when the room cannot be played.
RoomStatus waitForRoom(Host& page, OnlineClient& client, const PageRoomRequest& request) {
  page.writeConsole("Connecting to " + request.url + " ...\n");
  NoKeys keys;
  RoomStatus status = client.status();
  bool seated = false;
  const auto seatDeadline = client.now() + kSeatWait;
  for (;;) {
    if (!status.ended.empty()) {
      return status;
    }
    if (status.watching) {
      duomazeRoom(status.roomCode.c_str(), 0);
      page.writeConsole("\nWatching room " + status.roomCode + ".\n\n");
      page.showStatus({});
      return status;
    }
    if (!seated && status.seat == 0 && client.now() >= seatDeadline) {
      status.ended = "the server did not answer within " + std::to_string(kSeatWait.count()) + " s";
      return status;
    }
    if (!seated && status.seat != 0) {
      seated = true;
      duomazeRoom(status.roomCode.c_str(), status.seat);
      if (request.create) {
        page.writeConsole("\nRoom " + status.roomCode +
                          "\n\nThe other player opens the join link beside the picture, or joins"
                          "\nwith the code.\n\nWaiting for player 2 ...\n");
      } else {
        page.writeConsole("\nRoom " + status.roomCode + ": you play player 2.\n" +
                          "Player 1 types the speed.\n\n");
        // The game's host says from here on what the room waits for: the line shown while
        // this end waited to be seated is over.
        page.showStatus({});
        return status;
      }
    }
    if (seated && status.partnerJoined) {
      page.writeConsole("Player 2 joined.\n\n");
      page.showStatus({});
      return status;
    }
    page.showStatus(roomStatusLine(status));
    status = client.waitForChange(status, client.now() + kLookInterval);
    page.spendDelaySteps(0, keys);
  }
}

}  // namespace

std::optional<PageRoomRequest> pageRoomRequest() {
  std::array<char, kRequestBytes> buffer{};
  duomazeRoomRequest(buffer.data(), static_cast<int>(buffer.size()));
  const std::vector<std::string> given = words(buffer.data());
  PageRoomRequest request;
  request.keepTrace = duomazeKeepsTrace() != 0;
  if (given.size() == 2 && given[0] == "create") {
    request.url = given[1];
    return request;
  }
  if (given.size() == 3 && (given[0] == "join" || given[0] == "watch")) {
    request.create = false;
    request.watch = given[0] == "watch";
    request.url = given[1];
    request.roomCode = given[2];
    return request;
  }
  return std::nullopt;
}

int playInRoom(const PageRoomRequest& request) {
  const std::unique_ptr<Host> page =
      makeWebHost({.onlyPlayer = request.create ? 0 : 1, .pauseWhenHidden = false});
  PageLink link(request.url);
  OnlineClient client(OnlineSettings{.create = request.create,
                                     .roomCode = request.roomCode,
                                     .levelsDigest = levelsDigest(kGameFolder),
                                     .clock = &link,
                                     .watch = request.watch},
                      link);
  link.start(client);
  const RoomStatus start = waitForRoom(*page, client, request);
  if (!start.ended.empty()) {
    page->writeConsole(start.ended + "\n");
    page->showStatus({});
    duomazeRoomFailed(start.refused ? 1 : 0, start.ended.c_str());
    return 1;
  }

  OnlineHost online(*page, client, request.create);
  Services services(online, kGameFolder);
  std::ostringstream traceCopy;
  TraceDigest digest(request.keepTrace ? &traceCopy : nullptr);
  TraceWriter trace(digest.stream());
  OnlineObserver room(online, services, digest);
  PageObserver levels;
  EndWatcher endWatcher;
  ObserverGroup observer({&levels, &endWatcher, &trace, &room});
  const int status = runProgram(services, observer);

  RoomStatus last = client.status();
  if (endWatcher.ended) {
    const auto deadline = client.now() + kLastWordWait;
    NoKeys keys;
    while (last.ended.empty() && client.now() < deadline) {
      last = client.waitForChange(last, client.now() + kLookInterval);
      page->spendDelaySteps(0, keys);
    }
  }
  if (request.keepTrace) {
    digest.stream().flush();
    duomazeTrace(traceCopy.str().c_str());
  }
  if (!endWatcher.ended) {
    page->showStatus({});
    duomazeRoomOver(last.ended.empty() ? "the game stopped before its end" : last.ended.c_str());
  } else {
    page->showStatus({});
  }
  page->keepClosingScreen();
  return status;
}

}  // namespace duomaze
