// The messages a client or the server sends: what parses formats back to the same bytes, and
// every word that reads as an escaped line is that line's one spelling.
#include <algorithm>

#include "net/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const Sender sender : {Sender::Client, Sender::Server}) {
    const std::optional<Message> message = parseMessage(text, sender);
    if (message && formatMessage(*message) != text) {
      __builtin_trap();
    }
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    if (const std::optional<std::string> line = unescapeLine(word)) {
      if (escapeLine(*line) != word) {
        __builtin_trap();
      }
    }
    start = end + 1;
  }
  return 0;
}
