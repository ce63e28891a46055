#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace duomaze {

// A folder of this fuzzing process's own, for inputs the game reads from files.
inline const std::filesystem::path& fuzzFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("duomaze-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

inline void writeFuzzFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(fuzzFolder() / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace duomaze
