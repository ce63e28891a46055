#include "hosts/posix/EndSignals.h"

#include <csignal>

namespace duomaze {
namespace {

constexpr std::array<int, 3> kEndSignals = {SIGINT, SIGTERM, SIGHUP};

// A signal handler can reach nothing but a variable of static storage; this one holds the
// signal that arrived, 0 while none has.
volatile std::sig_atomic_t caughtSignal = 0;

void noteSignal(int signal) {
  caughtSignal = signal;
}

}  // namespace

EndSignals::EndSignals() {
  caughtSignal = 0;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call returns at once with EINTR, and the wait looks at the note.
  action.sa_flags = 0;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &action, &previous_[i]);
  }
}

EndSignals::~EndSignals() {
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &previous_[i], nullptr);
  }
}

void throwIfSignalled() {
  if (const int signal = caughtSignal; signal != 0) {
    throw SignalEnd{signal};
  }
}

}  // namespace duomaze
