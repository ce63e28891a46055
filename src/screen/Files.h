#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

enum class OpenResult { Opened, NotFound };

// Finds the file a game name refers to, relative to the game's folder: the exact name, or
// else the single file of that folder whose name differs only in letter case. Errors of the
// name itself (empty, unusable, a folder part that does not exist) are run-time errors.
[[nodiscard]] std::optional<std::filesystem::path> lookUpFile(const std::filesystem::path& folder,
                                                              std::string_view name);

// The numbered file channels of the run-time library. Names are relative to the folder the
// game runs in.
class FileChannels {
 public:
  explicit FileChannels(std::filesystem::path folder = ".") : folder_(std::move(folder)) {}

  void openTextFile(std::string_view name, int channel);
  // Reads one line: up to a carriage return (a line feed right after it belongs to the line
  // end) or the end of the file. Error 62 when the file is already at its end.
  std::string readLine(int channel);

  OpenResult openBinaryFile(std::string_view name, int channel);
  // The next count bytes, fewer near the end of the file.
  std::string readBytes(int channel, std::size_t count);
  std::int32_t fileLength(int channel);
  // Makes byte position (counted from 1) the next byte read; 0 or less is error 63.
  void seekPosition(int channel, std::int32_t position);

  void closeFile(int channel);
  void closeAll();

  [[nodiscard]] bool isOpen(int channel) const { return channels_.contains(channel); }
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

  std::FILE* channelFile(int channel);
  FileHandle open(std::string_view name, int channel, bool missingIsError);

  std::filesystem::path folder_;
  std::map<int, FileHandle> channels_;
};

}  // namespace duomaze
