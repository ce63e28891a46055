/*
 * Splits the value at every comma, with no regard for quoting, and trims spaces and tabs from each
 * piece.
 */
#include "net/HeaderList.h"

#include <algorithm>

namespace duomaze {

namespace {

std::string_view withoutBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<std::string_view> headerListItems(std::string_view value) {
  std::vector<std::string_view> items;
  // The loop also runs when from equals the size, so a trailing comma gives a final empty item:
  // "a," gives "a" and "".
  for (std::size_t from = 0; from <= value.size();) {
    const std::size_t comma = std::min(value.find(',', from), value.size());
    items.push_back(withoutBlanks(value.substr(from, comma - from)));
    from = comma + 1;
  }
  return items;
}

}  // namespace duomaze
