/*
 * Builds the wording pieces of the checker's messages: counted nouns, run-time error sentences,
 * column lists and quoted level text.
 */
#include "check/Wording.h"

#include <cstdio>

#include "screen/RuntimeError.h"
#include "textmode/Cp437.h"

namespace duomaze {

std::string countOf(int count, std::string_view noun) {
  // Any count but 1 takes the plural, so 0 gives "0 lines".
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string stopsWith(int code, std::string_view when) {
  return "the game stops with run-time error " + std::to_string(code) + " (" +
         cp437ToUtf8(errorMessage(code)) + ") " + std::string(when);
}

std::string columnList(const std::vector<int>& columns) {
  // Runs of three or more neighbours read "5 to 9".
  std::vector<std::string> parts;
  // Example: 3, 4, 5, 7, 8 gives "columns 3 to 5, 7 and 8"; two neighbours stay separate.
  for (std::size_t i = 0; i < columns.size();) {
    std::size_t end = i;
    while (end + 1 < columns.size() && columns[end + 1] == columns[end] + 1) {
      ++end;
    }
    if (end >= i + 2) {
      parts.push_back(std::to_string(columns[i]) + " to " + std::to_string(columns[end]));
      i = end + 1;
    } else {
      parts.push_back(std::to_string(columns[i]));
      ++i;
    }
  }
  // The singular is used only for exactly one column.
  std::string text = columns.size() == 1 ? "column " : "columns ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      text += i + 1 == parts.size() ? " and " : ", ";
    }
    text += parts[i];
  }
  return text;
}

std::string shownText(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown = "'";
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // The backslash is escaped too, so that a literal backslash is never read as the start of an
    // escape.
    if (byte < 32 || byte > 126 || byte == '\\') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown.push_back(static_cast<char>(byte));
    }
  }
  // Only the first 40 bytes are shown; "..." marks the cut.
  if (text.size() > kShown) {
    shown += "...";
  }
  return shown + "'";
}

}  // namespace duomaze
