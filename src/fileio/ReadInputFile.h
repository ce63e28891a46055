#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace duomaze {

// Why a file named by the user gave no text.
enum class InputFileFailure {
  None,
  Missing,     // nothing by that name, or a link that leads nowhere
  NotAFile,    // a folder, named pipe, device or socket
  TooLarge,    // more bytes than the reader's cap
  Unreadable,  // the system refused to open or read it
};

struct InputFileText {
  std::string text;
  InputFileFailure failure = InputFileFailure::None;
  // Why, in a few words to follow "cannot read FILE: " ("it is a named pipe", "it is larger
  // than 64 KiB", the system's reason); empty when the text was read.
  std::string error;
};

enum class ByteOrderMark { Keep, Skip };

// The whole content of a regular file (a symbolic link to one included). Anything else is
// refused without waiting: a named pipe without a writer or a device cannot hold the open or
// the read. No more than maxBytes + 1 bytes are ever read, so a file that grows while it is
// read cannot take memory either. With ByteOrderMark::Skip a leading UTF-8 byte-order mark
// (EF BB BF), which some editors write, is not part of the text.
[[nodiscard]] InputFileText readInputFile(const std::filesystem::path& path, std::size_t maxBytes,
                                          ByteOrderMark byteOrderMark = ByteOrderMark::Keep);

// A byte count as a person reads it: "64 KiB", "16 MiB", "1000 bytes".
[[nodiscard]] std::string byteSizeText(std::size_t bytes);

}  // namespace duomaze
