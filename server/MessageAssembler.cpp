/*
 * Gathers a message's pieces in pending_ and hands the message on at its final piece or once it
 * passes the limit, then discards pieces until that message ends.
 */
#include "MessageAssembler.h"

#include <algorithm>

namespace duomaze {

std::optional<IncomingMessage> MessageAssembler::add(std::string_view piece, bool binary,
                                                     bool final) {
  if (dropping_) {
    dropping_ = !final;
    return std::nullopt;
  }
  binary_ = binary_ || binary;
  // Room for limit + 1 bytes: with limit 4 and 3 bytes kept, 2 more are taken, and the 5-byte
  // start goes out as over-long.
  const std::size_t room = limit_ + 1 - pending_.size();
  pending_.append(piece.substr(0, std::min(room, piece.size())));
  const bool overLong = pending_.size() > limit_;
  if (!final && !overLong) {
    return std::nullopt;
  }
  IncomingMessage message{std::move(pending_), binary_};
  pending_.clear();
  binary_ = false;
  dropping_ = !final;
  return message;
}

}  // namespace duomaze
