#pragma once

#include <array>
#include <csignal>

namespace duomaze {

// Thrown from where the program waits once SIGINT, SIGTERM or SIGHUP has arrived. Everything
// is unwound on the way out (the terminal's settings restored, the window closed, recordings
// written out); the program's entry then returns 128 plus the signal's number.
struct SignalEnd {
  int signal = 0;
};

// Catches SIGINT, SIGTERM and SIGHUP for as long as it lives. The handler only notes the
// signal; the host's waits look at the note, and none of them waits longer than a moment
// without looking.
class EndSignals {
 public:
  EndSignals();
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  // SIGINT, SIGTERM and SIGHUP as they were handled before.
  std::array<struct sigaction, 3> previous_{};
};

// Throws SignalEnd when one of the signals has arrived.
void throwIfSignalled();

}  // namespace duomaze
