/*
 * Creates a room's key log file and wraps its descriptor in an object that keeps written text in
 * memory until flush() sends it to the descriptor; finish() flushes, syncs and closes. The first
 * system error reports one line through the problem callback, discards the buffer and makes every
 * later call do nothing. openKeyLogFile checks the room code, creates the file and passes the
 * descriptor to keyLogOnDescriptor, which takes it over.
 */
#include "KeyLogFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "fileio/SystemReason.h"

namespace duomaze {

namespace {

class DescriptorKeyLog final : public KeyLogFile {
 public:
  DescriptorKeyLog(int descriptor, std::filesystem::path path, KeyLogProblem problem)
      : descriptor_(descriptor), path_(std::move(path)), problem_(std::move(problem)) {}
  ~DescriptorKeyLog() override { closeDescriptor(); }
  DescriptorKeyLog(const DescriptorKeyLog&) = delete;
  DescriptorKeyLog& operator=(const DescriptorKeyLog&) = delete;
  DescriptorKeyLog(DescriptorKeyLog&&) = delete;
  DescriptorKeyLog& operator=(DescriptorKeyLog&&) = delete;

  // Only buffers: nothing reaches the file until flush(), and after a failure or close the text is
  // discarded.
  void write(std::string_view lines) override {
    if (!failed_ && descriptor_ >= 0) {
      pending_.append(lines);
    }
  }

  void flush() override {
    if (failed_ || descriptor_ < 0) {
      return;
    }
    std::string_view rest = pending_;
    while (!rest.empty()) {
      // A write may take fewer bytes than offered; the loop sends the rest from where it stopped.
      const ssize_t written = ::write(descriptor_, rest.data(), rest.size());
      if (written < 0 && errno == EINTR) {
        continue;
      }
      // A write of zero bytes would loop forever, so it counts as a failure and is reported as
      // EIO.
      if (written <= 0) {
        fail("cannot write", written < 0 ? errno : EIO);
        return;
      }
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    pending_.clear();
  }

  void finish() override {
    flush();
    // A failed flush has already set failed_, so the sync is skipped for a log that is already
    // reported lost.
    if (!failed_ && descriptor_ >= 0 && ::fsync(descriptor_) != 0) {
      fail("cannot sync", errno);
    }
    closeDescriptor();
  }

 private:
  void fail(std::string_view what, int errorNumber) {
    failed_ = true;
    pending_.clear();
    problem_("key log " + path_.string() + ": " + std::string(what) + ": " +
             systemReason(errorNumber) + "; the game goes on without the rest of it");
  }

  void closeDescriptor() {
    if (descriptor_ < 0) {
      return;
    }
    const int descriptor = descriptor_;
    // Marked closed before close runs, so the destructor after finish() never closes the
    // descriptor a second time.
    descriptor_ = -1;
    // After close fails with EINTR the descriptor is gone on Linux: never close it twice.
    if (::close(descriptor) != 0 && errno != EINTR && !failed_) {
      fail("cannot close", errno);
    }
  }

  int descriptor_;
  std::filesystem::path path_;
  KeyLogProblem problem_;
  std::string pending_;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<KeyLogFile> openKeyLogFile(const std::filesystem::path& folder,
                                           std::string_view roomCode,
                                           const KeyLogProblem& problem) {
  // The code names a file: nothing in it may lead out of the folder.
  const bool plain = !roomCode.empty() && std::all_of(roomCode.begin(), roomCode.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
  const std::filesystem::path path = folder / (std::string(roomCode) + ".keys");
  if (!plain) {
    problem("key log for room \"" + std::string(roomCode) + "\": not a room code; no log kept");
    return nullptr;
  }
  // O_EXCL makes an existing file an error, reported below, rather than something to append to;
  // O_CLOEXEC keeps the descriptor out of any program started later.
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  if (descriptor < 0) {
    problem("key log " + path.string() + ": cannot create: " + systemReason(errno) +
            "; the game goes on without it");
    return nullptr;
  }
  return keyLogOnDescriptor(descriptor, path, problem);
}

std::unique_ptr<KeyLogFile> keyLogOnDescriptor(int descriptor, const std::filesystem::path& path,
                                               const KeyLogProblem& problem) {
  return std::make_unique<DescriptorKeyLog>(descriptor, path, problem);
}

}  // namespace duomaze
