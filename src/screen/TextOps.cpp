/*
 * Implements the run-time text operations on byte strings. Negative counts, a start below 1, an
 * empty text for charCode and codes outside a byte all throw error 5 (kIllegalFunctionCall).
 */
#include "screen/TextOps.h"

#include <algorithm>

#include "screen/RuntimeError.h"

namespace duomaze {

namespace {
// A shared check for the count arguments: a negative count throws, and any other passes through as
// a size.
std::size_t count(int n) {
  if (n < 0) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  return static_cast<std::size_t>(n);
}
}  // namespace

std::string joinTexts(std::string_view first, std::string_view second) {
  // Checked before the join is built, so no text over 32767 bytes is ever made; 32767 + 1 bytes
  // throws.
  if (first.size() + second.size() > kMaxTextLength) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  std::string joined(first);
  joined.append(second);
  return joined;
}

std::string leftPart(std::string_view text, int n) {
  return std::string(text.substr(0, std::min(count(n), text.size())));
}

std::string rightPart(std::string_view text, int n) {
  const std::size_t taken = std::min(count(n), text.size());
  // Starting at size minus taken returns the whole text when n exceeds it: "ABC" with n 5 gives
  // taken 3 and start 0.
  return std::string(text.substr(text.size() - taken));
}

std::string middlePart(std::string_view text, int start, int n) {
  if (start < 1) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  const std::size_t length = count(n);
  const auto first = static_cast<std::size_t>(start - 1);
  // A start past the end gives the empty text, where substr would throw std::out_of_range.
  if (first >= text.size()) {
    return {};
  }
  return std::string(text.substr(first, length));
}

int findText(std::string_view text, std::string_view pattern) {
  // Checked before find, which would report an empty pattern in an empty text at position 1.
  if (text.empty()) {
    return 0;
  }
  const std::size_t found = text.find(pattern);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

int charCode(std::string_view text) {
  if (text.empty()) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  return static_cast<unsigned char>(text.front());
}

std::string charOf(int code) {
  if (code < 0 || code > 255) {
    throw RuntimeError(kIllegalFunctionCall);
  }
  return std::string(1, static_cast<char>(code));
}

std::string fixedLength(std::string_view text, std::size_t n) {
  std::string fixed(text.substr(0, std::min(n, text.size())));
  // resize pads with blanks when the text was shorter: "AB" with n 4 gives "AB  ".
  fixed.resize(n, ' ');
  return fixed;
}

}  // namespace duomaze
