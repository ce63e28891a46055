#pragma once

#include <string>
#include <string_view>

namespace duomaze {

// Output to a terminal that may stall (a slow link, a suspended client): each send is one
// write of what it can take; what it did not take waits here, and nothing new is composed while
// something waits, so the pass clock never waits for the terminal.
class TerminalOutput {
 public:
  explicit TerminalOutput(int fd) : fd_(fd) {}

  // Writes the bytes after what waits, in one write when nothing waits.
  void send(std::string_view bytes);
  // Writes what waits, as far as the terminal takes it now.
  void flush();
  // Nothing waits.
  [[nodiscard]] bool idle() const { return pending_.empty(); }
  // The terminal is gone (the write failed other than for being full).
  [[nodiscard]] bool broken() const { return broken_; }
  [[nodiscard]] int fd() const { return fd_; }
  // Every byte written so far.
  [[nodiscard]] unsigned long long written() const { return written_; }

 private:
  void writeSome(std::string_view bytes);

  int fd_;
  std::string pending_;
  bool broken_ = false;
  unsigned long long written_ = 0;
};

}  // namespace duomaze
