// The items of a comma-separated header: what X-Forwarded-For and Sec-WebSocket-Protocol are
// read through. Empty items stay, so that a malformed list can be told from a short one.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "net/HeaderList.h"

namespace duomaze {
namespace {

struct ListCase {
  std::string_view value;
  std::vector<std::string_view> items;
};

TEST(HeaderList, ItemsLoseTheirBlanksAndEmptyOnesStay) {
  const std::vector<ListCase> cases = {
      {"", {""}},
      {"duomaze.1", {"duomaze.1"}},
      {" chat ,\tduomaze.1\t", {"chat", "duomaze.1"}},
      {"a,,b", {"a", "", "b"}},
      {"a, ", {"a", ""}},
      {",", {"", ""}},
      {"127.0.0.9 , 127.0.0.1", {"127.0.0.9", "127.0.0.1"}},
      {"inner space stays", {"inner space stays"}},
  };
  for (const ListCase& c : cases) {
    EXPECT_EQ(headerListItems(c.value), c.items) << '"' << c.value << '"';
  }
}

}  // namespace
}  // namespace duomaze
