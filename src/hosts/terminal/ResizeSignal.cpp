/*
 * SIGWINCH is blocked in the calling thread, so it stays pending and is read from a signalfd
 * instead of running a handler; the destructor restores the earlier mask.
 */
#include "hosts/terminal/ResizeSignal.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace duomaze {

ResizeSignal::ResizeSignal() {
  sigset_t resize{};
  sigemptyset(&resize);
  sigaddset(&resize, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &resize, &previous_);
  fd_ = signalfd(-1, &resize, SFD_NONBLOCK | SFD_CLOEXEC);
}

ResizeSignal::~ResizeSignal() {
  if (fd_ != -1) {
    ::close(fd_);
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool ResizeSignal::taken() {
  bool any = false;
  signalfd_siginfo info{};
  // Reads until the descriptor is empty, so several resizes count as one.
  while (fd_ != -1 && ::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    any = true;
  }
  return any;
}

}  // namespace duomaze
