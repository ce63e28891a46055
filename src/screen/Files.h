#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "screen/FileSource.h"
#include "screen/RuntimeError.h"

namespace duomaze {

enum class OpenResult { Opened, NotFound };

// The numbered file channels of the run-time library. Names lead to files through a
// FileSource: by default the folder the game runs in.
class FileChannels {
 public:
  explicit FileChannels(std::filesystem::path folder = ".")
      : source_(std::make_unique<FolderSource>(std::move(folder))) {}
  explicit FileChannels(std::unique_ptr<FileSource> source) : source_(std::move(source)) {}

  // kind names the file in the English detail of a run-time error ("level file", "picture").
  void openTextFile(std::string_view name, int channel, std::string_view kind = "file");
  // Reads one line: up to a carriage return (a line feed right after it belongs to the line
  // end) or the end of the file. Error 62 when the file is already at its end.
  std::string readLine(int channel);

  OpenResult openBinaryFile(std::string_view name, int channel, std::string_view kind = "file");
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
    // The file's name and kind, for the detail of an error met while reading it.
    std::string name;
    std::string kind;
  };

  Channel& channelAt(int channel);
  std::unique_ptr<OpenFile> open(std::string_view name, int channel, bool missingIsError,
                                 std::string_view kind);
  // `kind "name"`, then `between`, then ` in FOLDER` (left out when the source has none).
  [[nodiscard]] std::string describe(std::string_view kind, std::string_view name,
                                     std::string_view between = {}) const;
  // The error again, with its cause after the file's description; the code stays.
  [[noreturn]] void rethrowNaming(const RuntimeError& error, std::string_view kind,
                                  std::string_view name) const;
  // Runs a read of an open channel; an error it meets names the channel's file.
  template <typename Read>
  auto naming(const Channel& open, Read&& read) const -> decltype(read());

  std::unique_ptr<FileSource> source_;
  std::map<int, Channel> channels_;
};

}  // namespace duomaze
