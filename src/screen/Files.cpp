#include "screen/Files.h"

#include <cerrno>
#include <vector>

#include "platform/folder/FileNameMatch.h"
#include "screen/RuntimeError.h"
#include "screen/TextOps.h"

namespace duomaze {

namespace fs = std::filesystem;

std::optional<fs::path> lookUpFile(const fs::path& folder, std::string_view name) {
  if (name.empty()) {
    throw RuntimeError(kBadFileNameOrNumber);
  }
  if (name.find('\0') != std::string_view::npos) {
    throw RuntimeError(kBadFileName);
  }
  const fs::path exact = folder / fs::path(std::string(name));
  std::error_code error;
  if (fs::is_directory(exact, error)) {
    throw RuntimeError(kPathFileAccessError);
  }
  const fs::path directory = exact.parent_path();
  if (!fs::exists(exact, error) && !fs::is_directory(directory, error)) {
    throw RuntimeError(kPathNotFound);
  }
  return matchFileName(directory, exact.filename().string());
}

FileChannels::FileHandle FileChannels::open(std::string_view name, int channel,
                                            bool missingIsError) {
  if (channel < 1 || channel > 255) {
    throw RuntimeError(kBadFileNameOrNumber);
  }
  if (isOpen(channel)) {
    throw RuntimeError(kFileAlreadyOpen);
  }
  const std::optional<fs::path> path = lookUpFile(folder_, name);
  if (!path) {
    if (missingIsError) {
      throw RuntimeError(kFileNotFound);
    }
    return nullptr;
  }
  FileHandle file(std::fopen(path->c_str(), "rb"));
  if (!file) {
    throw RuntimeError(errno == EACCES ? kPermissionDenied : kPathFileAccessError);
  }
  return file;
}

void FileChannels::openTextFile(std::string_view name, int channel) {
  channels_[channel] = open(name, channel, true);
}

OpenResult FileChannels::openBinaryFile(std::string_view name, int channel) {
  FileHandle file = open(name, channel, false);
  if (!file) {
    return OpenResult::NotFound;
  }
  channels_[channel] = std::move(file);
  return OpenResult::Opened;
}

std::FILE* FileChannels::channelFile(int channel) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) {
    throw RuntimeError(kBadFileNameOrNumber);
  }
  return found->second.get();
}

std::string FileChannels::readLine(int channel) {
  std::FILE* file = channelFile(channel);
  int c = std::fgetc(file);
  if (c == EOF) {
    if (std::ferror(file) != 0) {
      throw RuntimeError(kDeviceIoError);
    }
    throw RuntimeError(kInputPastEndOfFile);
  }
  std::string line;
  while (c != EOF && c != '\r') {
    if (c != 0) {
      if (line.size() >= kMaxTextLength) {
        // A line beyond the text limit cannot be held by the run-time library either.
        throw RuntimeError(kIllegalFunctionCall);
      }
      line.push_back(static_cast<char>(c));
    }
    c = std::fgetc(file);
  }
  if (c == '\r') {
    const int next = std::fgetc(file);
    if (next != '\n' && next != EOF) {
      std::ungetc(next, file);
    }
  }
  return line;
}

std::string FileChannels::readBytes(int channel, std::size_t count) {
  std::FILE* file = channelFile(channel);
  std::string bytes(count, '\0');
  const std::size_t got = std::fread(bytes.data(), 1, count, file);
  bytes.resize(got);
  return bytes;
}

std::int32_t FileChannels::fileLength(int channel) {
  std::FILE* file = channelFile(channel);
  const long here = std::ftell(file);
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  std::fseek(file, here, SEEK_SET);
  return length > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(length);
}

void FileChannels::seekPosition(int channel, std::int32_t position) {
  std::FILE* file = channelFile(channel);
  if (position <= 0) {
    throw RuntimeError(kBadRecordNumber);
  }
  std::fseek(file, static_cast<long>(position) - 1, SEEK_SET);
}

void FileChannels::closeFile(int channel) {
  channels_.erase(channel);
}

void FileChannels::closeAll() {
  channels_.clear();
}

}  // namespace duomaze
