#pragma once

#include <csignal>

namespace duomaze {

// SIGWINCH, the terminal's news of a new size, read from a descriptor instead of caught: blocked
// for the process while this lives, and noted by the kernel on fd() for poll.
class ResizeSignal {
 public:
  ResizeSignal();
  ~ResizeSignal();
  ResizeSignal(const ResizeSignal&) = delete;
  ResizeSignal& operator=(const ResizeSignal&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  // Whether the size changed since the last call.
  [[nodiscard]] bool taken();

 private:
  sigset_t previous_{};
  int fd_ = -1;
};

}  // namespace duomaze
