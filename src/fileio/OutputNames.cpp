/*
 * Finds two output options naming one file by checking each pair once; "-" matches only itself,
 * existing files match by identity, others by resolved path.
 */
#include "fileio/OutputNames.h"

#include <system_error>

namespace duomaze {

namespace {

bool nameOneFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a == "-" || b == "-") {
    return a == b;
  }
  std::error_code error;
  // With both present, equivalent() compares the files themselves, so a link matches its target.
  if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error)) {
    return std::filesystem::equivalent(a, b, error);
  }
  // For files not yet made, resolving the existing part makes "out/../a" equal "a".
  const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
  const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
  return first == second;
}

}  // namespace

// Reports the first clashing pair in order; empty when all differ.
std::string findSharedOutput(const std::vector<NamedOutput>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    for (std::size_t j = i + 1; j < outputs.size(); ++j) {
      if (nameOneFile(outputs[i].path, outputs[j].path)) {
        return outputs[i].option + " and " + outputs[j].option +
               " name one file: " + outputs[j].path.string();
      }
    }
  }
  return {};
}

}  // namespace duomaze
