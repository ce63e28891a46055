#pragma once

#include <filesystem>
#include <string>

#include "host/IndexedFrame.h"

namespace duomaze {

// Writes the frame as an 8-bit RGB PNG at the frame's size; each 6-bit palette component v
// becomes round(v * 255 / 63). Returns an error text, empty on success.
std::string writePng(const std::filesystem::path& path, const IndexedFrame& frame);

}  // namespace duomaze
