/*
 * Serves files held in memory under the same name rules that lookUpFile applies on disk, except
 * that names with folders are refused. open tries the exact name first, then a single name that
 * equalIgnoringLetterCase accepts. MemoryFile shares the bytes through a shared_ptr, so an open
 * file keeps its contents after add replaces that entry.
 */
#include <algorithm>
#include <cstring>

#include "screen/FileNameMatch.h"
#include "screen/FileSource.h"
#include "screen/RuntimeError.h"

namespace duomaze {

namespace {

class MemoryFile final : public OpenFile {
 public:
  explicit MemoryFile(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

  // An offset at or past the end reads nothing; a 10-byte file read at offset 4 into 8 bytes
  // copies 6.
  std::size_t readAt(std::uint64_t offset, std::span<char> buffer) override {
    if (offset >= bytes_->size()) {
      return 0;
    }
    const std::size_t count =
        std::min<std::size_t>(buffer.size(), bytes_->size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer.data(), bytes_->data() + offset, count);
    return count;
  }

  std::uint64_t size() override { return bytes_->size(); }

 private:
  std::shared_ptr<const std::string> bytes_;
};

}  // namespace

void MemorySource::add(std::string name, std::string bytes) {
  // Adding an existing name replaces its bytes; files already opened keep the old ones.
  files_[std::move(name)] = std::make_shared<const std::string>(std::move(bytes));
}

std::unique_ptr<OpenFile> MemorySource::open(std::string_view name) {
  if (name.empty()) {
    throw RuntimeError(kBadFileNameOrNumber);
  }
  if (name.find('\0') != std::string_view::npos) {
    throw RuntimeError(kBadFileName);
  }
  if (name.find('/') != std::string_view::npos) {
    throw RuntimeError(kPathNotFound);  // the files in memory have no folders
  }
  // An exact name wins even when other names differ from it only in letter case.
  if (const auto exact = files_.find(name); exact != files_.end()) {
    return std::make_unique<MemoryFile>(exact->second);
  }
  std::shared_ptr<const std::string> match;
  for (const auto& [fileName, bytes] : files_) {
    if (equalIgnoringLetterCase(fileName, name)) {
      if (match) {
        return nullptr;  // more than one candidate: the name is ambiguous
      }
      match = bytes;
    }
  }
  return match ? std::make_unique<MemoryFile>(match) : nullptr;
}

}  // namespace duomaze
