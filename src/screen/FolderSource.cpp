/*
 * Resolves a game file name against a folder on disk and opens it for positioned reads. lookUpFile
 * checks the name, tries the exact path, and when nothing exists there asks matchFileName for a
 * match in the parent folder. open opens the resolved path and checks through fstat on that same
 * descriptor that it is a regular file before wrapping it in a DiskFile. DiskFile owns the
 * descriptor and reads with pread, so each read carries its own offset. Operating-system errors
 * become RuntimeErrors, with permission refusals kept apart from other access failures.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "fileio/Descriptor.h"
#include "fileio/SystemReason.h"
#include "screen/FileNameMatch.h"
#include "screen/FileSource.h"
#include "screen/RuntimeError.h"

namespace duomaze {

namespace fs = std::filesystem;

namespace {

// An error of the operating system as the run-time error the game meets for it.
[[noreturn]] void failWith(int error) {
  // EACCES and EPERM map to permission denied; any other error number, such as EIO, becomes the
  // general path/file access error, with the system's reason text as detail.
  throw RuntimeError(error == EACCES || error == EPERM ? kPermissionDenied : kPathFileAccessError,
                     systemReason(error));
}

class DiskFile final : public OpenFile {
 public:
  explicit DiskFile(std::unique_ptr<Descriptor> fd) : fd_(std::move(fd)) {}

  // Loops because pread may return fewer bytes than asked, resuming each pass at offset + got;
  // EINTR retries the same pass. A short result means end of file: a 10-byte file read at offset 6
  // into 8 bytes returns 4.
  std::size_t readAt(std::uint64_t offset, std::span<char> buffer) override {
    std::size_t got = 0;
    while (got < buffer.size()) {
      const ssize_t count = ::pread(fd_->get(), buffer.data() + got, buffer.size() - got,
                                    static_cast<off_t>(offset + got));
      if (count == 0) {
        break;
      }
      if (count < 0) {
        if (errno == EINTR) {
          continue;
        }
        throw RuntimeError(kDeviceIoError, "read error: " + systemReason(errno));
      }
      got += static_cast<std::size_t>(count);
    }
    return got;
  }

  // Asks the descriptor on every call, so a file that changes while open reports its current size.
  std::uint64_t size() override {
    struct stat info {};
    if (::fstat(fd_->get(), &info) != 0) {
      throw RuntimeError(kDeviceIoError, "cannot tell its size: " + systemReason(errno));
    }
    return static_cast<std::uint64_t>(info.st_size);
  }

 private:
  std::unique_ptr<Descriptor> fd_;
};

}  // namespace

std::optional<fs::path> lookUpFile(const fs::path& folder, std::string_view name) {
  // Both name checks run before the disk is touched; a path held as a C string cannot carry a NUL
  // byte.
  if (name.empty()) {
    throw RuntimeError(kBadFileNameOrNumber);
  }
  if (name.find('\0') != std::string_view::npos) {
    throw RuntimeError(kBadFileName);
  }
  const fs::path exact = folder / fs::path(std::string(name));
  std::error_code error;
  // The error_code overload reports a missing file as a status instead of throwing; only an
  // overlong name is turned into a name error, and other errors fall through to the not-found
  // path.
  const fs::file_status status = fs::status(exact, error);
  if (error == std::errc::filename_too_long) {
    throw RuntimeError(kBadFileName);
  }
  if (fs::exists(status)) {
    if (fs::is_directory(status)) {
      throw RuntimeError(kPathFileAccessError, "it is a folder");
    }
    return exact;
  }
  // The parent of the joined path, so "maps/level1" is looked up in folder/maps; the message names
  // only the name's own folder part, "maps".
  const fs::path directory = exact.parent_path();
  if (!fs::is_directory(directory, error)) {
    throw RuntimeError(
        kPathNotFound,
        "there is no folder \"" + fs::path(std::string(name)).parent_path().string() + "\"");
  }
  std::error_code readError;
  // Only the last component is matched. A failed folder listing becomes a RuntimeError, while no
  // match gives nullopt, which open turns into nullptr.
  std::optional<fs::path> match = matchFileName(directory, exact.filename().string(), readError);
  if (readError) {
    failWith(readError.value());
  }
  return match;
}

std::string FolderSource::place() const {
  std::error_code error;
  // If absolute() fails, the stored folder_ is used as it is.
  fs::path absolute = fs::absolute(folder_, error).lexically_normal();
  if (error) {
    absolute = folder_;
  }
  // "/games/duomaze/." reads "/games/duomaze", not "/games/duomaze/".
  if (!absolute.has_filename() && absolute != absolute.root_path()) {
    absolute = absolute.parent_path();
  }
  return absolute.string();
}

std::unique_ptr<OpenFile> FolderSource::open(std::string_view name) {
  const std::optional<fs::path> path = lookUpFile(folder_, name);
  if (!path) {
    return nullptr;
  }
  // Non-blocking, so that a named pipe without a writer cannot hold the open; what is opened
  // is then checked on the descriptor itself, so nothing can be swapped in between.
  const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      return nullptr;  // a dangling link, or a file removed since the lookup
    }
    failWith(errno);
  }
  // Wrapped before the checks below, so the Descriptor holds fd when they throw.
  auto descriptor = std::make_unique<Descriptor>(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    throw RuntimeError(kDeviceIoError, systemReason(errno));
  }
  // A FIFO, a device or a directory reached through a link gets past the lookup but is refused
  // here.
  if (!S_ISREG(info.st_mode)) {
    throw RuntimeError(kPathFileAccessError, "it is not a regular file");
  }
  return std::make_unique<DiskFile>(std::move(descriptor));
}

}  // namespace duomaze
