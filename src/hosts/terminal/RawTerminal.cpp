#include "hosts/terminal/RawTerminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace duomaze {
namespace {

// The alternate screen, the cursor hidden, the keypad and cursor keys in their normal modes.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
constexpr std::string_view kLeave = "\x1b[0m\x1b[?25h\x1b[?1049l";

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;  // a terminal that is gone
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

RawTerminal::RawTerminal(int input, int output) : input_(input), output_(output) {
  if (::tcgetattr(input_, &saved_) == 0) {
    termios raw = saved_;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    modeSet_ = ::tcsetattr(input_, TCSANOW, &raw) == 0;
  }
  writeAll(output_, kEnter);
  savedFlags_ = ::fcntl(output_, F_GETFL);
  if (savedFlags_ != -1) {
    static_cast<void>(::fcntl(output_, F_SETFL, savedFlags_ | O_NONBLOCK));
  }
}

RawTerminal::~RawTerminal() {
  if (savedFlags_ != -1) {
    static_cast<void>(::fcntl(output_, F_SETFL, savedFlags_));
  }
  writeAll(output_, kLeave);
  if (modeSet_) {
    // What was typed and not read belongs to the game, not to the shell.
    ::tcflush(input_, TCIFLUSH);
    ::tcsetattr(input_, TCSANOW, &saved_);
  }
}

}  // namespace duomaze
