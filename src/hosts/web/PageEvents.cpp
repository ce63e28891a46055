/*
 * Parses the page's keyboard texts. "t " passes everything after it through unchanged, even an
 * empty rest. "k " needs exactly four integers, each followed by one space or the end. So "k 4 0 1
 * 0" gives KeyDown{4, false, true, false}, any nonzero flag counts as true, and a doubled space or
 * a missing number gives nullopt.
 */
#include "hosts/web/PageEvents.h"

#include <charconv>

namespace duomaze {

namespace {

// Reads one number and the blank after it; false when the text does not hold one there.
bool readNumber(std::string_view& text, int& value) {
  // from_chars skips no leading blanks, so a second space in a row fails here.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.empty()) {
    if (text.front() != ' ') {
      return false;
    }
    text.remove_prefix(1);
  }
  return true;
}

}  // namespace

std::optional<PageEvent> parsePageEvent(std::string_view text) {
  if (text.starts_with("t ")) {
    return TypedText{std::string(text.substr(2))};
  }
  if (!text.starts_with("k ")) {
    return std::nullopt;
  }
  text.remove_prefix(2);
  int usage = 0;
  int numLock = 0;
  int alt = 0;
  int repeat = 0;
  if (!readNumber(text, usage) || !readNumber(text, numLock) || !readNumber(text, alt) ||
      !readNumber(text, repeat) || !text.empty()) {
    return std::nullopt;
  }
  return KeyDown{usage, numLock != 0, alt != 0, repeat != 0};
}

}  // namespace duomaze
