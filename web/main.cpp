// duomaze in the browser: the game on the page's canvas, at one keyboard or in a room of
// duomaze-server. The levels and the closing pictures are bundled in the folder /game of the
// page's file system.
#include <exception>
#include <iostream>
#include <memory>

#include "PageObserver.h"
#include "PageRoom.h"
#include "game/RunGame.h"
#include "hosts/web/WebHost.h"
#include "screen/Services.h"

int main() {
  try {
    if (const std::optional<duomaze::PageRoomRequest> room = duomaze::pageRoomRequest()) {
      return duomaze::playInRoom(*room);
    }
  } catch (const std::exception& error) {
    std::cerr << "duomaze: internal error: " << error.what() << '\n';
    return 1;
  }
  const std::unique_ptr<duomaze::Host> host = duomaze::makeWebHost();
  int status = 0;
  try {
    duomaze::Services services(*host, "/game");
    duomaze::PageObserver observer;
    status = duomaze::runProgram(services, observer);
  } catch (const std::exception& error) {
    std::cerr << "duomaze: internal error: " << error.what() << '\n';
    status = 1;
  }
  host->keepClosingScreen();
  return status;
}
