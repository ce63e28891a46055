#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "screen/FileSource.h"

namespace duomaze {

enum class OpenResult { Opened, NotFound };

// The numbered file channels of the run-time library. Names lead to files through a
// FileSource: by default the folder the game runs in.
class FileChannels {
 public:
  explicit FileChannels(std::filesystem::path folder = ".")
      : source_(std::make_unique<FolderSource>(std::move(folder))) {}
  explicit FileChannels(std::unique_ptr<FileSource> source) : source_(std::move(source)) {}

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

 private:
  struct Channel {
    std::unique_ptr<OpenFile> file;
    std::uint64_t position = 0;
  };

  Channel& channelAt(int channel);
  std::unique_ptr<OpenFile> open(std::string_view name, int channel, bool missingIsError);

  std::unique_ptr<FileSource> source_;
  std::map<int, Channel> channels_;
};

}  // namespace duomaze
