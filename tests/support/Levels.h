#pragma once

#include <string>
#include <vector>

namespace duomaze::testing_support {

// A level file: next-level name, six monster parameters, 21 rows, CRLF line ends. Rows not
// given are blank lines (floor).
inline std::string levelFile(const std::string& next, const std::vector<std::string>& parameters,
                             std::vector<std::string> rows) {
  rows.resize(21);
  std::string text = next + "\r\n";
  for (std::size_t i = 0; i < 6; ++i) {
    text += (i < parameters.size() ? parameters[i] : "0") + "\r\n";
  }
  for (const std::string& row : rows) {
    text += row + "\r\n";
  }
  return text;
}

}  // namespace duomaze::testing_support
