#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "game/GameObserver.h"
#include "hosts/headless/HeadlessHost.h"
#include "net/TraceDigest.h"
#include "replay/ReplayOptions.h"
#include "screen/Services.h"

namespace duomaze {

// One seat of an online room for the headless runner: the connection to the server, the
// session, the host the game runs on (the headless one inside the online one) and the observer
// that ties the game to the room. While it lives, SIGINT, SIGTERM and SIGHUP end the run
// (SignalEnd) from wherever it waits, and the seat leaves the room when it goes. The key script's
// presses, which the replay observer puts on the headless host, go from there to the server; the
// presses the server filed come back into the keyboard buffer.
class OnlineSeat {
 public:
  OnlineSeat(const SeatRequest& play, HeadlessHost& headless,
             const std::filesystem::path& gameFolder);
  ~OnlineSeat();
  OnlineSeat(const OnlineSeat&) = delete;
  OnlineSeat& operator=(const OnlineSeat&) = delete;

  // Waits until the server seated this client, refused it, or could not be reached. Returns
  // the empty text once seated, else the one line that says why not.
  [[nodiscard]] std::string waitForSeat();
  // The room's code as people read it, once seated.
  [[nodiscard]] std::string roomCode() const;

  [[nodiscard]] Host& host();
  // The observer, built on the game's services; it goes after the trace writer.
  GameObserver& observer(Services& services, const TraceDigest& trace);

  // After the run: waits a while for the server's last word, so that it hears this end's
  // outcome before the link closes. Returns the empty text when the game ended by itself, else
  // the one line that says why the room ended first.
  [[nodiscard]] std::string finish();
  // The room ended because the other player left it for good, or a watcher saw it to its end:
  // nothing failed here.
  [[nodiscard]] bool partnerLeft() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace duomaze
