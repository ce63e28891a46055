/*
 * Resolves a game file name to a path on disk. The exact name is tried first with one status call.
 * Only when nothing exists there is the folder scanned with opendir and readdir for names that
 * match once a to z are case-folded. Folders are rejected by their d_type, with a filesystem query
 * only for unknown types and links. The scan gives up on a second candidate, and failures to read
 * the folder are reported through the overload that takes an error code.
 */
#include "screen/FileNameMatch.h"

#include <dirent.h>

#include <cerrno>
#include <memory>

namespace duomaze {

namespace fs = std::filesystem;

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// Whether a folder entry found by the letter-case scan is a folder, and so no candidate.
bool entryIsDirectory(const dirent& entry, const fs::path& directory) {
  // d_type avoids a stat for each entry. Only unknown types and links need the full path, because
  // a link may lead to a folder.
  if (entry.d_type == DT_DIR) {
    return true;
  }
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
    return false;
  }
  std::error_code error;
  // If the check fails, is_directory returns false, so the entry still counts as a candidate.
  return fs::is_directory(directory / entry.d_name, error);
}

}  // namespace

bool equalIgnoringLetterCase(std::string_view first, std::string_view second) {
  // Subtracting 32 maps a to z onto A to Z; every other byte, including those above 127, is
  // compared unchanged.
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  if (first.size() != second.size()) {
    return false;
  }
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (upper(first[i]) != upper(second[i])) {
      return false;
    }
  }
  return true;
}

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
  // An exact hit wins even when case variants exist. An exact folder gives nullopt without any
  // scan.
  if (fs::exists(status)) {
    return fs::is_directory(status) ? std::nullopt : std::optional<fs::path>(exact);
  }
  // Read with readdir, without a path per entry, so that a folder of 100,000 files stays quick.
  const fs::path folder = directory.empty() ? fs::path(".") : directory;
  const std::unique_ptr<DIR, DirectoryCloser> handle(::opendir(folder.c_str()));
  if (!handle) {
    readError = std::error_code(errno, std::system_category());
    return std::nullopt;
  }
  std::optional<fs::path> match;
  for (;;) {
    // readdir returns null both at the end and on error, and only errno tells the two apart, so
    // errno is reset before each call.
    errno = 0;
    const dirent* entry = ::readdir(handle.get());
    if (entry == nullptr) {
      if (errno != 0) {
        readError = std::error_code(errno, std::system_category());
        return std::nullopt;
      }
      return match;
    }
    if (equalIgnoringLetterCase(entry->d_name, fileName) && !entryIsDirectory(*entry, folder)) {
      if (match) {
        return std::nullopt;  // more than one candidate: the name is ambiguous
      }
      // The path is built on the caller's directory rather than the "." substitute, so an empty
      // directory gives a bare name.
      match = directory / entry->d_name;
    }
  }
}

}  // namespace duomaze
