/*
 * Rebuilds a URL from its path and every nonempty query pair that is neither room nor room=...,
 * then appends room=CODE. A '?' goes before the first kept pair and '&' between pairs.
 */
#include "net/RoomInUrl.h"

namespace duomaze {

std::string urlNamingRoom(std::string_view url, std::string_view roomCode) {
  const std::size_t question = url.find('?');
  std::string named(url.substr(0, question));
  char separator = '?';
  if (question != std::string_view::npos) {
    std::string_view query = url.substr(question + 1);
    while (!query.empty()) {
      const std::size_t amp = query.find('&');
      const std::string_view pair = query.substr(0, amp);
      // Empty pairs are dropped. For example, "/s?a=1&room=X&&b" becomes "/s?a=1&b&room=CODE".
      if (!pair.empty() && !pair.starts_with("room=") && pair != "room") {
        named += separator;
        named += pair;
        separator = '&';
      }
      query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    }
  }
  named += separator;
  named += "room=";
  named += roomCode;
  return named;
}

}  // namespace duomaze
