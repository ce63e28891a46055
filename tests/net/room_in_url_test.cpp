/*
 * Checks that urlNamingRoom ends the query with room=CODE. It drops any earlier room parameter,
 * empty pieces and a lone '?', and keeps the other parameters in order, along with scheme, host,
 * port and path.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "net/RoomInUrl.h"

namespace duomaze {
namespace {

TEST(RoomInUrl, NamesTheRoomInTheQueryInPlaceOfAnyOther) {
  struct Case {
    std::string_view path;
    std::string_view named;
  };
  for (const Case& c : {
           Case{"/play", "/play?room=ABCDEFGH"},
           Case{"/play?", "/play?room=ABCDEFGH"},
           Case{"/play?x=1", "/play?x=1&room=ABCDEFGH"},
           Case{"/play?room=ZZZZZZZZ", "/play?room=ABCDEFGH"},
           Case{"/play?a=1&room=ZZ&b=2", "/play?a=1&b=2&room=ABCDEFGH"},
           Case{"/play?roomy=1&&room", "/play?roomy=1&room=ABCDEFGH"},
           Case{"wss://example.org:8443/play?room=Q", "wss://example.org:8443/play?room=ABCDEFGH"},
       }) {
    EXPECT_EQ(urlNamingRoom(c.path, "ABCDEFGH"), c.named) << c.path;
  }
}

}  // namespace
}  // namespace duomaze
