/*
 * Keeps numbered channels from 1 to 255. Each channel holds an OpenFile from the FileSource, a
 * byte offset counted from 0, and the name and kind used in error text. Opening checks the number
 * and that the channel is free before asking the source. A text open treats a missing file as an
 * error, while a binary open reports NotFound. Reads run inside naming, which catches a
 * RuntimeError and throws it again with the same code and a detail that names the file and its
 * folder. seekPosition converts the library's 1-based positions to offsets.
 */
#include "screen/Files.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "screen/RuntimeError.h"
#include "screen/TextOps.h"

namespace duomaze {

namespace {

// Lines are read in pieces of this size, so that a line of any length (a file of a gigabyte
// without a line end included) costs this much memory beyond the text limit.
constexpr std::size_t kLinePiece = 65536;

}  // namespace

std::string FileChannels::describe(std::string_view kind, std::string_view name,
                                   std::string_view between) const {
  std::string text = std::string(kind) + " \"" + std::string(name) + "\"" + std::string(between);
  // When the source has no place, the " in" part is left out.
  if (std::string place = source_->place(); !place.empty()) {
    text += " in " + place;
  }
  return text;
}

void FileChannels::rethrowNaming(const RuntimeError& error, std::string_view kind,
                                 std::string_view name) const {
  // The detail reads like: level file "name" in FOLDER: cause. The cause is the error's own
  // detail, or the standard meaning of its code when that detail is empty.
  throw RuntimeError(error.code(),
                     describe(kind, name) + ": " +
                         (error.detail().empty() ? errorMeaning(error.code()) : error.detail()));
}

std::unique_ptr<OpenFile> FileChannels::open(std::string_view name, int channel,
                                             bool missingIsError, std::string_view kind) {
  // Channel numbers are checked here, and for the channel being free, before the source is asked.
  if (channel < 1 || channel > 255) {
    throw RuntimeError(kBadFileNameOrNumber);
  }
  if (isOpen(channel)) {
    throw RuntimeError(kFileAlreadyOpen);
  }
  std::unique_ptr<OpenFile> file;
  try {
    // The source throws for errors in the name and returns nullptr for a missing file, so only the
    // throw needs the file's description added.
    file = source_->open(name);
  } catch (const RuntimeError& error) {
    rethrowNaming(error, kind, name);
  }
  if (!file && missingIsError) {
    throw RuntimeError(kFileNotFound, describe(kind, name, " not found"));
  }
  return file;
}

void FileChannels::openTextFile(std::string_view name, int channel, std::string_view kind) {
  // open() has already refused a busy channel, so this never replaces a live one; reading starts
  // at offset 0.
  channels_[channel] =
      Channel{open(name, channel, true, kind), 0, std::string(name), std::string(kind)};
}

OpenResult FileChannels::openBinaryFile(std::string_view name, int channel, std::string_view kind) {
  std::unique_ptr<OpenFile> file = open(name, channel, false, kind);
  if (!file) {
    return OpenResult::NotFound;
  }
  channels_[channel] = Channel{std::move(file), 0, std::string(name), std::string(kind)};
  return OpenResult::Opened;
}

template <typename Read>
auto FileChannels::naming(const Channel& open, Read&& read) const -> decltype(read()) {
  try {
    return std::forward<Read>(read)();
  } catch (const RuntimeError& error) {
    rethrowNaming(error, open.kind, open.name);
  }
}

FileChannels::Channel& FileChannels::channelAt(int channel) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) {
    throw RuntimeError(kBadFileNameOrNumber);
  }
  return found->second;
}

std::string FileChannels::readLine(int channel) {
  Channel& open = channelAt(channel);
  return naming(open, [&open] {
    std::vector<char> piece(kLinePiece);
    const std::span<char> buffer(piece);
    std::size_t got = open.file->readAt(open.position, buffer);
    // Nothing at the current offset means the file was already at its end before this line, which
    // is the past-end error.
    if (got == 0) {
      throw RuntimeError(kInputPastEndOfFile, "no more lines to read");
    }
    std::string line;
    while (got > 0) {
      const char* const start = piece.data();
      const auto* const carriageReturn = static_cast<const char*>(std::memchr(start, '\r', got));
      const std::size_t length =
          carriageReturn != nullptr ? static_cast<std::size_t>(carriageReturn - start) : got;
      // Bytes of value 0 are dropped; a line beyond the text limit cannot be held by the
      // run-time library either.
      const auto kept = static_cast<std::size_t>(
          std::count_if(start, start + length, [](char c) { return c != '\0'; }));
      // The limit counts only the kept bytes and is checked before a piece is appended, so memory
      // stays bounded. Pieces taken earlier have already moved the offset on.
      if (line.size() + kept > kMaxTextLength) {
        throw RuntimeError(kIllegalFunctionCall,
                           "a line longer than " + std::to_string(kMaxTextLength) + " characters");
      }
      std::copy_if(start, start + length, std::back_inserter(line),
                   [](char c) { return c != '\0'; });
      open.position += length;
      if (carriageReturn != nullptr) {
        // The carriage return is skipped, and so is one line feed right after it. A line feed
        // anywhere else stays in the line text.
        ++open.position;
        char next = '\0';
        if (open.file->readAt(open.position, std::span<char>(&next, 1)) == 1 && next == '\n') {
          ++open.position;
        }
        return line;
      }
      // No carriage return was in this piece, so the next piece is read. A zero read ends the
      // loop, and the text so far is returned as the last line.
      got = open.file->readAt(open.position, buffer);
    }
    return line;
  });
}

std::string FileChannels::readBytes(int channel, std::size_t count) {
  Channel& open = channelAt(channel);
  return naming(open, [&open, count] {
    std::string bytes(count, '\0');
    // readAt may return fewer bytes near the end; resize trims the unread zero fill, and the
    // offset moves only by what was read.
    const std::size_t got = open.file->readAt(open.position, bytes);
    open.position += got;
    bytes.resize(got);
    return bytes;
  });
}

std::int32_t FileChannels::fileLength(int channel) {
  const Channel& open = channelAt(channel);
  const std::uint64_t length = naming(open, [&open] { return open.file->size(); });
  // Lengths above INT32_MAX are capped, so a 3 GB file reports 2147483647.
  return length > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(length);
}

void FileChannels::seekPosition(int channel, std::int32_t position) {
  Channel& open = channelAt(channel);
  // Only the lower bound is checked. A position past the end makes later reads return nothing, and
  // readLine then raises the past-end error.
  if (position <= 0) {
    rethrowNaming(RuntimeError(kBadRecordNumber, "position " + std::to_string(position) +
                                                     " is before the first byte"),
                  open.kind, open.name);
  }
  // Position 1 maps to offset 0.
  open.position = static_cast<std::uint64_t>(position) - 1;
}

void FileChannels::closeFile(int channel) {
  // Erasing destroys the channel's OpenFile; closing a channel that is not open does nothing.
  channels_.erase(channel);
}

void FileChannels::closeAll() {
  channels_.clear();
}

}  // namespace duomaze
