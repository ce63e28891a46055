#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace duomaze::testing_support {

// The expected outputs under tests/golden are rewritten instead of compared when
// DUOMAZE_REGENERATE_GOLDEN is 1 (scripts/regen-golden sets it).
inline bool regeneratingGolden() {
  const char* value = std::getenv("DUOMAZE_REGENERATE_GOLDEN");
  return value != nullptr && std::string_view(value) == "1";
}

inline std::filesystem::path goldenFolder() {
  return DUOMAZE_GOLDEN_DIR;
}

// Compares a produced text with its expected file, naming the first line that differs, or
// writes the file when regenerating.
inline void expectGolden(const std::filesystem::path& expectedFile, const std::string& actual) {
  if (regeneratingGolden()) {
    std::ofstream out(expectedFile, std::ios::binary);
    out << actual;
    ASSERT_TRUE(out.good()) << "cannot write " << expectedFile;
    return;
  }
  std::ifstream in(expectedFile, std::ios::binary);
  ASSERT_TRUE(in.good()) << expectedFile << " is missing; scripts/regen-golden writes it";
  std::ostringstream content;
  content << in.rdbuf();
  const std::string expected = content.str();
  if (expected == actual) {
    return;
  }
  std::istringstream expectedLines(expected);
  std::istringstream actualLines(actual);
  std::string wanted;
  std::string got;
  for (int line = 1;; ++line) {
    const bool moreWanted = static_cast<bool>(std::getline(expectedLines, wanted));
    const bool moreGot = static_cast<bool>(std::getline(actualLines, got));
    if (!moreWanted && !moreGot) {
      FAIL() << expectedFile << ": differs only in its line ends";
    }
    if (!moreWanted || !moreGot || wanted != got) {
      FAIL() << expectedFile << ":" << line
             << " differs\n  expected: " << (moreWanted ? wanted : "(end of file)")
             << "\n  produced: " << (moreGot ? got : "(end of output)")
             << "\nIf the change is meant, scripts/regen-golden rewrites the expected files.";
    }
  }
}

}  // namespace duomaze::testing_support
