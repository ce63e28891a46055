#include "screen/DrawStringReader.h"

#include "screen/RuntimeError.h"

namespace duomaze {

namespace {

constexpr int kMostDigits = 4;

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[noreturn]] void refuse() {
  throw RuntimeError(kIllegalFunctionCall);
}

}  // namespace

void DrawStringReader::skipBlanks() {
  while (!atEnd() && (peek() == ' ' || peek() == '\t')) {
    ++position_;
  }
}

std::optional<char> DrawStringReader::nextCommand() {
  for (;;) {
    skipBlanks();
    if (atEnd()) {
      return std::nullopt;
    }
    const char c = peek();
    ++position_;
    if (c == ';') {
      continue;
    }
    if (!isLetter(c)) {
      refuse();
    }
    return upper(c);
  }
}

std::optional<int> DrawStringReader::optionalNumber() {
  skipBlanks();
  if (atEnd() || isLetter(peek())) {
    return std::nullopt;
  }
  if (peek() == ';') {
    ++position_;
    return std::nullopt;
  }
  return readNumber();
}

int DrawStringReader::requiredNumber() {
  const std::optional<int> number = optionalNumber();
  if (!number) {
    refuse();
  }
  return *number;
}

bool DrawStringReader::signFollows() {
  skipBlanks();
  return !atEnd() && (peek() == '+' || peek() == '-');
}

void DrawStringReader::expect(char wanted) {
  skipBlanks();
  if (atEnd() || upper(peek()) != wanted) {
    refuse();
  }
  ++position_;
}

// Signs first (a plus is skipped, each minus negates), then one to four digits, ended by the
// first other character, which stays for the next command, or by a semicolon, which is
// consumed. A variable reference ("=") is not supported. Five digits are refused everywhere.
int DrawStringReader::readNumber() {
  bool negative = false;
  for (;;) {
    skipBlanks();
    if (atEnd() || (peek() != '+' && peek() != '-')) {
      break;
    }
    negative = negative != (peek() == '-');
    ++position_;
  }
  int value = 0;
  int digits = 0;
  for (;;) {
    skipBlanks();
    if (atEnd() || !isDigit(peek())) {
      break;
    }
    if (++digits > kMostDigits) {
      refuse();
    }
    value = value * 10 + (peek() - '0');
    ++position_;
  }
  if (digits == 0) {
    refuse();
  }
  if (!atEnd() && peek() == ';') {
    ++position_;
  }
  return negative ? -value : value;
}

}  // namespace duomaze
