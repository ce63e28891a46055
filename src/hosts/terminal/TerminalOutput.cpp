/*
 * Writes to a descriptor without waiting for it. writeSome writes until the bytes run out, retries
 * on EINTR, and stops on EAGAIN/EWOULDBLOCK, keeping the rest in pending_. Any other failure, or a
 * write of zero bytes, sets broken_ for good.
 */
#include "hosts/terminal/TerminalOutput.h"

#include <unistd.h>

#include <cerrno>

namespace duomaze {

void TerminalOutput::writeSome(std::string_view bytes) {
  while (!bytes.empty() && !broken_) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    }
    if (written <= 0) {
      broken_ = true;
      break;
    }
    written_ += static_cast<unsigned long long>(written);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  pending_.assign(bytes);
}

void TerminalOutput::send(std::string_view bytes) {
  if (!pending_.empty()) {
    pending_.append(bytes);
    flush();
    return;
  }
  writeSome(bytes);
}

void TerminalOutput::flush() {
  if (!pending_.empty()) {
    // pending_ is moved out first because writeSome assigns it again with whatever is left.
    const std::string waiting = std::move(pending_);
    writeSome(waiting);
  }
}

}  // namespace duomaze
