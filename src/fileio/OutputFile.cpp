#include "fileio/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <random>
#include <streambuf>
#include <vector>

#include "fileio/SystemReason.h"

namespace duomaze {

// Collects what the stream writes and hands it to the file in one write when full or flushed.
class OutputFile::Buffer final : public std::streambuf {
 public:
  explicit Buffer(OutputFile& file) : file_(file), bytes_(kSize) {
    setp(bytes_.data(), bytes_.data() + bytes_.size());
  }

  // Writes out what is buffered; false when the file failed, now or before.
  bool writeOut() {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(bytes_.data(), bytes_.data() + bytes_.size());
    return file_.writeOut(pending);
  }

 protected:
  int_type overflow(int_type character) override {
    if (!writeOut()) {
      return traits_type::eof();
    }
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(character);
      pbump(1);
    }
    return traits_type::not_eof(character);
  }
  int sync() override { return writeOut() ? 0 : -1; }

 private:
  static constexpr std::size_t kSize = std::size_t{64} * 1024;
  OutputFile& file_;
  std::vector<char> bytes_;
};

namespace {

// ".NAME.XXXXXXXX.part" beside the target: hidden, and plainly not the finished file.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
  std::random_device device;
  std::array<char, 16> suffix{};
  std::snprintf(suffix.data(), suffix.size(), "%08x", static_cast<unsigned>(device()));
  return target.parent_path() / ("." + target.filename().string() + "." + suffix.data() + ".part");
}

// Makes the rename of a finished file durable; the file's data is synced already. Failure here
// loses nothing that a later sync would not save, so it is not reported.
void syncFolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor >= 0) {
    ::fsync(descriptor);
    ::close(descriptor);
  }
}

// Renames without replacing: EEXIST when the target exists. Where the file system cannot rename
// that way, a hard link does the same.
int renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return errno;
  }
#endif
  if (::link(from.c_str(), to.c_str()) != 0) {
    return errno;
  }
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target, std::string label)
    : target_(std::move(target)),
      label_(std::move(label)),
      buffer_(std::make_unique<Buffer>(*this)),
      stream_(buffer_.get()) {
  if (target_ == "-") {
    descriptor_ = STDOUT_FILENO;
    if (::fcntl(descriptor_, F_GETFL) == -1) {
      fail(errno, "standard output is not open");
    }
    return;
  }
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    fail(EISDIR);
    return;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    // A pipe, a terminal or a device takes the bytes as they come; there is nothing to rename.
    descriptor_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) {
      fail(errno);
      return;
    }
    ownsDescriptor_ = true;
    return;
  }
  std::filesystem::path finalName = target_;
  if (exists) {
    // A link to a file: the file gets the new contents, and the link stays a link.
    std::error_code ignored;
    if (std::filesystem::path real = std::filesystem::canonical(target_, ignored); !ignored) {
      finalName = std::move(real);
    }
  }
  constexpr int kAttempts = 16;
  for (int attempt = 0; attempt < kAttempts && descriptor_ < 0; ++attempt) {
    temporary_ = temporaryNameFor(finalName);
    descriptor_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor_ < 0 && errno != EEXIST) {
      break;
    }
  }
  if (descriptor_ < 0) {
    temporary_.clear();
    fail(errno);
    return;
  }
  ownsDescriptor_ = true;
  target_ = std::move(finalName);
  if (exists) {
    ::fchmod(descriptor_, existing.st_mode & 07777);
  }
}

OutputFile::~OutputFile() {
  if (!finished_) {
    discard();
  }
}

void OutputFile::write(std::string_view bytes) {
  stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void OutputFile::fail(int errorNumber, std::string_view what) {
  if (errorNumber_ != 0) {
    return;
  }
  errorNumber_ = errorNumber;
  error_ = label_ + ": " + (what.empty() ? systemReason(errorNumber) : std::string(what));
}

bool OutputFile::writeOut(std::string_view bytes) {
  if (failed() || descriptor_ < 0) {
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      fail(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool OutputFile::closeDescriptor() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (descriptor < 0 || !ownsDescriptor_) {
    return true;
  }
  // A file system may report a failed write only when the file is closed.
  if (::close(descriptor) != 0 && errno != EINTR) {
    fail(errno);
    return false;
  }
  return true;
}

void OutputFile::removeTemporary() {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

bool OutputFile::commit(Replace replace) {
  if (finished_) {
    return !failed();
  }
  finished_ = true;
  stream_.flush();
  buffer_->writeOut();
  if (!temporary_.empty() && !failed() && ::fsync(descriptor_) != 0) {
    fail(errno);
  }
  closeDescriptor();
  if (temporary_.empty()) {
    return !failed();
  }
  if (failed()) {
    removeTemporary();
    return false;
  }
  const int renameError = replace == Replace::Allowed
                              ? (::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno)
                              : renameWithoutReplacing(temporary_, target_);
  if (renameError != 0) {
    fail(renameError);
    removeTemporary();
    return false;
  }
  temporary_.clear();
  syncFolderOf(target_);
  return true;
}

void OutputFile::discard() {
  finished_ = true;
  if (ownsDescriptor_ && descriptor_ >= 0) {
    ::close(descriptor_);
  }
  descriptor_ = -1;
  removeTemporary();
}

}  // namespace duomaze
