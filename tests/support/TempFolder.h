/*
 * Gives each test its own folder under the system temp directory and deletes it with everything
 * inside when the object is destroyed.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace duomaze::testing_support {

// A folder of its own for one test, removed afterwards.
class TempFolder {
 public:
  // The name is two random_device draws written in decimal one after the other, e.g. 12 and 345
  // give duomaze-test-12345.
  TempFolder() {
    std::random_device device;
    path_ = std::filesystem::temp_directory_path() /
            ("duomaze-test-" + std::to_string(device()) + std::to_string(device()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload means a failed removal is ignored and the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  std::filesystem::path write(const std::string& name, std::string_view bytes) const {
    std::filesystem::path file = path_ / name;
    // A name with slashes, such as "a/b.txt", gets its subfolders made first; an existing file is
    // truncated.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace duomaze::testing_support
