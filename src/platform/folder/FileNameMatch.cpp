#include "platform/folder/FileNameMatch.h"

#include <algorithm>

namespace duomaze {

namespace fs = std::filesystem;

namespace {

// Only a to z fold: the game's names are code page 437, where a locale's case rules would be
// wrong.
// (std::transform rather than its ranges form: the browser build's standard library lacks it.)
[[nodiscard]] std::string foldCase(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return name;
}

}  // namespace

std::optional<fs::path> matchFileName(const fs::path& directory, const std::string& fileName) {
  std::error_code readError;
  return matchFileName(directory, fileName, readError);
}

std::optional<fs::path> matchFileName(const fs::path& directory, const std::string& fileName,
                                      std::error_code& readError) {
  readError.clear();
  std::error_code error;
  const fs::path exact = directory / fileName;
  const fs::file_status status = fs::status(exact, error);
  if (fs::exists(status)) {
    return fs::is_directory(status) ? std::nullopt : std::optional<fs::path>(exact);
  }
  const std::string wanted = foldCase(fileName);
  std::optional<fs::path> match;
  for (fs::directory_iterator entry(directory, readError), end; !readError && entry != end;
       entry.increment(readError)) {
    if (foldCase(entry->path().filename().string()) == wanted && !entry->is_directory(error)) {
      if (match) {
        return std::nullopt;  // more than one candidate: the name is ambiguous
      }
      match = entry->path();
    }
  }
  return readError ? std::nullopt : match;
}

}  // namespace duomaze
