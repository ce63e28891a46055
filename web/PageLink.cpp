#include "PageLink.h"

#include "net/Protocol.h"

namespace duomaze {

void PageLink::start(OnlineClient& client) {
  client_ = &client;
  // A tab closed mid-game tells the other player at once instead of leaving the room paused
  // for a lost link until it gives up on this seat.
  socket_.sendWhenPageGoes(formatMessage({"leave", {}}));
  socket_.open();
}

void PageLink::waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& /*wake*/,
                         TimePoint deadline) {
  lock.unlock();
  socket_.waitForEvent(deadline);
  deliver();
  lock.lock();
}

void PageLink::deliver() {
  if (client_ == nullptr) {
    return;
  }
  while (std::optional<SocketEvent> event = socket_.takeEvent()) {
    switch (event->kind) {
      case SocketEvent::Kind::Opened:
        client_->linkOpened();
        break;
      case SocketEvent::Kind::Message:
        client_->messageArrived(event->text);
        break;
      case SocketEvent::Kind::Lost:
        client_->linkLost(event->text);
        break;
    }
  }
}

}  // namespace duomaze
