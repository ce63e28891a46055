#pragma once

#include <filesystem>
#include <string>

#include "fileio/OutputFile.h"
#include "host/IndexedFrame.h"

namespace duomaze {

// The frame as an 8-bit RGB PNG at the frame's size; each 6-bit palette component v becomes
// round(v * 255 / 63). Empty when the frame has no size or libpng fails.
[[nodiscard]] std::string encodePng(const IndexedFrame& frame);

// Writes the frame as a PNG file, complete or not at all (see OutputFile). Returns an error
// text naming the file and the reason, empty on success.
std::string writePng(const std::filesystem::path& path, const IndexedFrame& frame,
                     OutputFile::Replace replace = OutputFile::Replace::Allowed);

}  // namespace duomaze
