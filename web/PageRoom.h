#pragma once

#include <optional>
#include <string>

namespace duomaze {

// The room the page was opened for: index.html?create, ?join=CODE or ?watch=CODE, with the
// server's WebSocket address worked out by the page.
struct PageRoomRequest {
  bool create = true;
  // Watch the room: the game follows it and sends nothing.
  bool watch = false;
  std::string roomCode;
  // ws:// or wss://, with the path.
  std::string url;
  // The page keeps the game's trace for whoever drives it (index.html?...&trace): the tests.
  bool keepTrace = false;
};

// What the page asks for; nullopt for a game at one keyboard.
[[nodiscard]] std::optional<PageRoomRequest> pageRoomRequest();

// One online game on the page: the room's start-up screen, the game, the closing screen. Returns
// the program's exit status.
int playInRoom(const PageRoomRequest& request);

}  // namespace duomaze
