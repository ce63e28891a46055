#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace duomaze {

// One opened file: its bytes, read at any offset.
class OpenFile {
 public:
  OpenFile() = default;
  virtual ~OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // Up to buffer.size() bytes from offset; fewer, or none, at the end of the file.
  virtual std::size_t readAt(std::uint64_t offset, std::span<char> buffer) = 0;
  [[nodiscard]] virtual std::uint64_t size() = 0;
};

// Where the game's file names lead. open() finds the file a name refers to: the exact name, or
// else the single file whose name differs only in letter case; nullptr when there is none, or
// more than one. Errors of the name (empty, unusable, a folder part that does not exist) and a
// name that leads to something other than a readable file are run-time errors.
class FileSource {
 public:
  FileSource() = default;
  virtual ~FileSource() = default;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  virtual std::unique_ptr<OpenFile> open(std::string_view name) = 0;
  // Where the names lead, for messages that name a file: the folder; empty when there is none.
  [[nodiscard]] virtual std::string place() const { return {}; }
};

// Finds the file a game name refers to, relative to folder, under the rule of FileSource.
[[nodiscard]] std::optional<std::filesystem::path> lookUpFile(const std::filesystem::path& folder,
                                                              std::string_view name);

// The files of a folder on disk. Only regular files open (a symbolic link to one included);
// a folder, pipe, device or socket is the access error, and the check cannot block or race.
class FolderSource final : public FileSource {
 public:
  explicit FolderSource(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::unique_ptr<OpenFile> open(std::string_view name) override;
  [[nodiscard]] std::string place() const override;

 private:
  std::filesystem::path folder_;
};

// Files held in memory under flat names, looked up by the same rule as on disk. For fuzzing
// and tests that need no disk.
class MemorySource final : public FileSource {
 public:
  void add(std::string name, std::string bytes);
  std::unique_ptr<OpenFile> open(std::string_view name) override;

 private:
  std::map<std::string, std::shared_ptr<const std::string>, std::less<>> files_;
};

}  // namespace duomaze
