#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace duomaze {

// One file a program was asked to write, with the option that named it.
struct NamedOutput {
  std::string option;  // "--trace"
  std::filesystem::path path;
};

// Two outputs that name one file would interleave or overwrite each other: the first such pair
// as one line ("--trace and --record name one file: x"), empty when every output has a file of
// its own. "-" (standard output) counts as a file.
[[nodiscard]] std::string findSharedOutput(const std::vector<NamedOutput>& outputs);

}  // namespace duomaze
