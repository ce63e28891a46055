/*
 * Follows the game's line reader on a byte stream. readOneLine collects characters up to a
 * carriage return, drops NUL bytes and notes bare line feeds. It stops with a code at end of input
 * or at the text limit. readLevelLines repeats this until 28 lines are read or a stop code
 * appears, then checks for non-blank text after them.
 */
#include "check/LevelLines.h"

#include "maze/LoadLevel.h"
#include "screen/RuntimeError.h"
#include "screen/TextOps.h"

namespace duomaze {

namespace {

constexpr int kEnd = std::char_traits<char>::eof();

// One line as the game reads it, or the error that stops the read.
struct LineRead {
  std::string text;
  int stopCode = 0;
  bool bareLineFeed = false;
};

LineRead readOneLine(std::istream& in) {
  LineRead read;
  int c = in.get();
  // End of input before any byte is a stop; end of input after some bytes just ends the last line.
  if (c == kEnd) {
    read.stopCode = kInputPastEndOfFile;
    return read;
  }
  while (c != kEnd && c != '\r') {
    if (c != 0) {
      // The limit is tested before the push, so a line of exactly kMaxTextLength characters passes
      // and one more character stops the read.
      if (read.text.size() >= kMaxTextLength) {
        read.stopCode = kIllegalFunctionCall;
        return read;
      }
      read.bareLineFeed = read.bareLineFeed || c == '\n';
      read.text.push_back(static_cast<char>(c));
    }
    c = in.get();
  }
  if (c == '\r' && in.peek() == '\n') {
    in.get();
  }
  return read;
}

bool onlyBlankLinesFollow(std::istream& in) {
  for (int c = in.get(); c != kEnd; c = in.get()) {
    if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

LevelLines readLevelLines(std::istream& in) {
  LevelLines result;
  while (result.lines.size() < static_cast<std::size_t>(kLevelFileLines)) {
    LineRead read = readOneLine(in);
    if (read.stopCode != 0) {
      result.stopCode = read.stopCode;
      return result;
    }
    result.lines.push_back(std::move(read.text));
    if (read.bareLineFeed) {
      result.bareLineFeedLines.push_back(static_cast<int>(result.lines.size()));
    }
  }
  result.textAfterLastLine = !onlyBlankLinesFollow(in);
  return result;
}

}  // namespace duomaze
