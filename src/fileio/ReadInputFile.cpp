#include "fileio/ReadInputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>

#include "fileio/Descriptor.h"
#include "fileio/SystemReason.h"

namespace duomaze {

namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "it is a folder";
  }
  if (S_ISFIFO(mode)) {
    return "it is a named pipe";
  }
  if (S_ISCHR(mode)) {
    return "it is a character device";
  }
  if (S_ISBLK(mode)) {
    return "it is a block device";
  }
  if (S_ISSOCK(mode)) {
    return "it is a socket";
  }
  return "it is not a regular file";
}

InputFileText failed(InputFileFailure failure, std::string error) {
  return {{}, failure, std::move(error)};
}

InputFileText tooLarge(std::size_t maxBytes) {
  return failed(InputFileFailure::TooLarge, "it is larger than " + byteSizeText(maxBytes));
}

// Why open() refused: a socket cannot be opened at all (ENXIO), which says little.
InputFileText openFailure(const std::filesystem::path& path, int error) {
  if (error == ENOENT) {
    return failed(InputFileFailure::Missing, systemReason(error));
  }
  struct stat info {};
  if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return failed(InputFileFailure::NotAFile, kindOf(info.st_mode));
  }
  return failed(InputFileFailure::Unreadable, systemReason(error));
}

}  // namespace

std::string byteSizeText(std::size_t bytes) {
  constexpr std::size_t kKibi = 1024;
  if (bytes >= kKibi * kKibi && bytes % (kKibi * kKibi) == 0) {
    return std::to_string(bytes / (kKibi * kKibi)) + " MiB";
  }
  if (bytes >= kKibi && bytes % kKibi == 0) {
    return std::to_string(bytes / kKibi) + " KiB";
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

InputFileText readInputFile(const std::filesystem::path& path, std::size_t maxBytes,
                            ByteOrderMark byteOrderMark) {
  // Non-blocking, so that a named pipe without a writer cannot hold the open; what was opened
  // is then checked on the descriptor itself, so nothing can be swapped in between. Reads of
  // a regular file never wait, so the flag can stay.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return openFailure(path, errno);
  }
  const Descriptor descriptor(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return failed(InputFileFailure::Unreadable, systemReason(errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return failed(InputFileFailure::NotAFile, kindOf(info.st_mode));
  }
  const auto statedSize = static_cast<std::uintmax_t>(std::max<off_t>(info.st_size, 0));
  if (statedSize > maxBytes) {
    return tooLarge(maxBytes);
  }

  // The stated size is only a first guess: the file may grow or shrink while it is read. One
  // byte past the cap tells a file that is too large from one that fits exactly.
  const std::size_t limit = maxBytes + 1;
  InputFileText read;
  read.text.resize(std::min<std::size_t>(static_cast<std::size_t>(statedSize) + 1, limit));
  std::size_t got = 0;
  while (got < limit) {
    if (got == read.text.size()) {
      read.text.resize(std::min(limit, std::max<std::size_t>(got * 2, 4096)));
    }
    const ssize_t count = ::read(fd, read.text.data() + got, read.text.size() - got);
    if (count == 0) {
      break;
    }
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return failed(InputFileFailure::Unreadable, systemReason(errno));
    }
    got += static_cast<std::size_t>(count);
  }
  if (got > maxBytes) {
    return tooLarge(maxBytes);
  }
  read.text.resize(got);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (byteOrderMark == ByteOrderMark::Skip && read.text.starts_with(kByteOrderMark)) {
    read.text.erase(0, kByteOrderMark.size());
  }
  return read;
}

}  // namespace duomaze
