/*
 * Remembers the speed the player typed, between runs, in one small file under a state folder.
 * stateFolder picks the folder from the environment values it is given. readLastSpeed reads the
 * kept text back, and writeLastSpeed stores a new one. Both accept only text that passes
 * isSpeedText, and an empty folder makes each give up at once.
 */
#include "hosts/shared/LastSpeed.h"

#include <algorithm>
#include <system_error>

#include "fileio/OutputFile.h"
#include "fileio/ReadInputFile.h"

namespace duomaze {
namespace {

constexpr const char* kFileName = "last-speed";
// A speed is a number; anything longer is not one the player typed for this prompt.
constexpr std::size_t kLongestSpeed = 40;

// Accepts 1 to 40 characters, each printable ASCII from space to tilde; control characters and any
// byte of 0x7F or above fail.
bool isSpeedText(std::string_view text) {
  return !text.empty() && text.size() <= kLongestSpeed &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

}  // namespace

std::filesystem::path stateFolder(const char* xdgStateHome, const char* home) {
  // Only an absolute XDG_STATE_HOME counts; a relative one falls through to HOME.
  if (xdgStateHome != nullptr && *xdgStateHome == '/') {
    return std::filesystem::path(xdgStateHome) / "duomaze";
  }
  if (home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "state" / "duomaze";
  }
  return {};
}

std::optional<std::string> readLastSpeed(const std::filesystem::path& folder) {
  if (folder.empty()) {
    return std::nullopt;
  }
  // The limit leaves room for the 40 characters and the newline writeLastSpeed adds after them.
  InputFileText read = readInputFile(folder / kFileName, kLongestSpeed + 1);
  std::string& text = read.text;
  // Only the one newline written is dropped; a second newline or a carriage return stays and fails
  // the check below.
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  if (!read.error.empty() || !isSpeedText(text)) {
    return std::nullopt;
  }
  return text;
}

std::string writeLastSpeed(const std::filesystem::path& folder, std::string_view speed) {
  if (folder.empty()) {
    return "no folder to keep the speed in (neither XDG_STATE_HOME nor HOME is set)";
  }
  if (!isSpeedText(speed)) {
    return "not a speed to keep";
  }
  std::error_code error;
  // An existing folder is no error, and failures come back through the error code instead of an
  // exception.
  std::filesystem::create_directories(folder, error);
  if (error) {
    return "cannot make " + folder.string() + ": " + error.message();
  }
  const std::filesystem::path path = folder / kFileName;
  OutputFile file(path, path.string());
  file.write(speed);
  file.write("\n");
  return file.commit() ? std::string() : file.error();
}

}  // namespace duomaze
