#pragma once

#include <istream>
#include <string>
#include <vector>

namespace duomaze {

// The lines of a level file as the game's line reader hands them to the level reader, and
// how that reading ends.
struct LevelLines {
  // At most the 28 lines the game reads; NUL bytes are dropped as the line reader drops them.
  std::vector<std::string> lines;
  // The run-time error that stops the game while it reads this file, 0 if none: 62 when the
  // file ends before line 28, 5 when a line exceeds the text limit.
  int stopCode = 0;
  // Numbers (from 1) of the lines read that hold a line feed not preceded by a carriage
  // return: the game takes it for a character of the line.
  std::vector<int> bareLineFeedLines;
  // Whether anything but blank lines follows line 28 (the game never reads it).
  bool textAfterLastLine = false;
};

// Reads up to 28 lines: a line ends at a carriage return, and a line feed right after it
// belongs to the line end; the last line may lack its end.
[[nodiscard]] LevelLines readLevelLines(std::istream& in);

}  // namespace duomaze
