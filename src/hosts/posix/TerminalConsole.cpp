#include "hosts/posix/TerminalConsole.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/posix/EndSignals.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;  // a closed terminal: there is no one left to tell
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// How long a read waits before it looks whether a signal asks the program to end.
constexpr int kSignalLookMilliseconds = 100;

// Reads one byte; false at the end of input or on a read error. Throws SignalEnd when an
// ending signal arrives meanwhile.
bool readByte(int fd, char& byte) {
  for (;;) {
    throwIfSignalled();
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, kSignalLookMilliseconds);
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
      continue;
    }
    const ssize_t got = ::read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return got == 1;
  }
}

// Raw input for as long as it lives; the terminal's settings come back however it is left.
class RawInput {
 public:
  explicit RawInput(int fd) : fd_(fd), active_(::tcgetattr(fd, &saved_) == 0) {
    if (!active_) {
      return;
    }
    termios raw = saved_;
    // Without ISIG, Ctrl+C is a key like any other here instead of ending the program with the
    // terminal left raw.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSAFLUSH drops what was typed before the wait began.
    active_ = ::tcsetattr(fd, TCSAFLUSH, &raw) == 0;
  }
  ~RawInput() {
    if (active_) {
      ::tcflush(fd_, TCIFLUSH);
      ::tcsetattr(fd_, TCSANOW, &saved_);
    }
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_;
};

}  // namespace

TerminalConsole::TerminalConsole(int input, int output, int error)
    : input_(input),
      output_(output),
      error_(error),
      inputIsTerminal_(::isatty(input) == 1),
      outputIsTerminal_(::isatty(output) == 1) {}

void TerminalConsole::write(std::string_view cp437) const {
  writeAll(output_, cp437ToUtf8(cp437));
}

void TerminalConsole::writeError(std::string_view utf8) const {
  writeAll(error_, utf8);
}

std::optional<std::string> TerminalConsole::readLine() const {
  std::string line;
  char byte = 0;
  bool ended = true;
  while (readByte(input_, byte)) {
    if (byte == '\n') {
      ended = false;
      break;
    }
    line.push_back(byte);
  }
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  if (ended && line.empty()) {
    writeAll(output_, "\n");
    return std::nullopt;
  }
  // A terminal has echoed the line and its Enter; input from elsewhere is shown as if typed.
  if (!inputIsTerminal_) {
    writeAll(output_, line);
    writeAll(output_, "\n");
  } else if (ended) {
    writeAll(output_, "\n");
  }
  return utf8ToCp437(line, '?');
}

void TerminalConsole::waitForKey() const {
  const RawInput raw(input_);
  char byte = 0;
  static_cast<void>(readByte(input_, byte));
}

}  // namespace duomaze
