#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/GameObserver.h"
#include "hosts/shared/ProgramHost.h"
#include "net/TraceDigest.h"
#include "screen/Services.h"
#include "transport/SeatRequest.h"

namespace duomaze {

// How the start-up screen of an online seat ended.
struct SeatStart {
  enum class Kind {
    Play,     // seated, and the room may start: the game runs
    Refused,  // the server refused the seat, could not be reached, or the room ended: `why`
    Left,     // the player left while waiting (Escape, the window's close button)
  };
  Kind kind = Kind::Play;
  std::string why;
};

// One seat of an online room in the window, or a watcher of one: the connection, the session,
// the start-up screen until the game may begin, and the host and observer that run the
// unchanged game in the room.
class OnlineSession {
 public:
  OnlineSession(const SeatRequest& seat, const std::filesystem::path& gameFolder,
                ProgramHost& window);
  ~OnlineSession();
  OnlineSession(const OnlineSession&) = delete;
  OnlineSession& operator=(const OnlineSession&) = delete;

  // The start-up text screen: the room's code and how the other player joins (the creator),
  // what it waits for, until both players are in the room.
  [[nodiscard]] SeatStart waitForStart();

  // The host the game runs on; its presses go to the server.
  [[nodiscard]] Host& host();
  // The observer that ties the game to the room, built on the game's services; it goes after
  // the trace writer, whose records `trace` sees.
  GameObserver& observer(Services& services, const TraceDigest& trace);
  // What the speed prompt took, on either seat.
  [[nodiscard]] const std::vector<std::string>& typedLines() const;

  // After the run. When the game ended by itself, waits a while for the server's last word so
  // that it hears this end's outcome; returns the empty text. Else the words the room ended
  // with, if it did.
  [[nodiscard]] std::string finish(bool gameEnded);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace duomaze
