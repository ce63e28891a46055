#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempFolder.h"

namespace duomaze::testing_support {

// A file system of a few KiB of its own (tmpfs), to meet a full disk for real. Mounting needs
// the right to mount; where the machine does not give it, mounted() is false and why() says
// so, and the test skips.
class SmallDisk {
 public:
  explicit SmallDisk(int kibibytes) {
    const std::string options = "size=" + std::to_string(kibibytes) + "k";
    if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (mounted_) {
      ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  [[nodiscard]] bool mounted() const { return mounted_; }
  [[nodiscard]] const std::string& why() const { return why_; }
  [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }

  // Fills the disk until only about `leftBytes` are free.
  void fillLeaving(std::uintmax_t leftBytes) const {
    const std::uintmax_t available = std::filesystem::space(path()).available;
    std::ofstream filler(path() / "filler", std::ios::binary);
    const std::string block(1024, 'x');
    for (std::uintmax_t written = 0; written + leftBytes + block.size() <= available;
         written += block.size()) {
      filler << block;
    }
  }

 private:
  TempFolder folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace duomaze::testing_support
