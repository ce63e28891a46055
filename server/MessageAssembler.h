#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

// A WebSocket message as the lobby gets it.
struct IncomingMessage {
  std::string text;
  bool binary = false;
  friend bool operator==(const IncomingMessage&, const IncomingMessage&) = default;
};

// Puts one connection's messages together from the pieces the WebSocket library hands over
// (fragments, and parts of long frames), keeping at most `limit` + 1 bytes of a message: a
// message that grows beyond `limit` is handed on at once with its first `limit` + 1 bytes, so
// that whoever reads it sees that it is too long, and the rest of it is dropped unread.
class MessageAssembler {
 public:
  explicit MessageAssembler(std::size_t limit) : limit_(limit) {}

  // One piece; `final` when it ends its message. The whole message, or the over-long start of
  // one, once; nullopt while more is to come or the rest of a message is being dropped.
  std::optional<IncomingMessage> add(std::string_view piece, bool binary, bool final);

 private:
  std::size_t limit_;
  std::string pending_;
  bool binary_ = false;
  bool dropping_ = false;
};

}  // namespace duomaze
