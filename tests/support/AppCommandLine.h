#pragma once

#include <string>
#include <vector>

#include "CommandLine.h"

namespace duomaze::testing_support {

// duomaze's command line with the given words after the program's name.
inline ParsedAppCommandLine parseApp(std::vector<std::string> words) {
  words.insert(words.begin(), "duomaze");
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& word : words) {
    argv.push_back(word.c_str());
  }
  return parseAppCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace duomaze::testing_support
