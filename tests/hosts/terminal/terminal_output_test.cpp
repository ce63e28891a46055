#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <string>

#include "hosts/terminal/TerminalOutput.h"

namespace duomaze {
namespace {

// A terminal that takes nothing until read: a pseudo-terminal whose other end reads only when
// the test says so, its output non-blocking as the host sets it.
struct StalledTerminal {
  int reader = -1;
  int writer = -1;
  StalledTerminal() {
    if (::openpty(&reader, &writer, nullptr, nullptr, nullptr) == 0) {
      ::fcntl(writer, F_SETFL, ::fcntl(writer, F_GETFL) | O_NONBLOCK);
    }
  }
  ~StalledTerminal() {
    for (const int fd : {reader, writer}) {
      if (fd != -1) {
        ::close(fd);
      }
    }
  }
  StalledTerminal(const StalledTerminal&) = delete;
  StalledTerminal& operator=(const StalledTerminal&) = delete;

  // Reads what is there now.
  std::string readNow() const {
    std::string got;
    std::array<char, 4096> chunk{};
    pollfd waiting{reader, POLLIN, 0};
    while (::poll(&waiting, 1, 1) == 1 && (waiting.revents & POLLIN) != 0) {
      const ssize_t n = ::read(reader, chunk.data(), chunk.size());
      if (n <= 0) {
        break;
      }
      got.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return got;
  }
};

std::string numbered(std::size_t bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += std::to_string(i) + ' ';
  }
  return text;
}

TEST(TerminalOutput, AStalledTerminalKeepsTheRestWaitingWithoutBlocking) {
  const StalledTerminal terminal;
  ASSERT_NE(terminal.writer, -1);
  TerminalOutput output(terminal.writer);
  // More than any terminal's buffer: the send returns, with the rest waiting.
  const std::string picture = numbered(1 << 20);
  output.send(picture);
  EXPECT_FALSE(output.idle());
  EXPECT_FALSE(output.broken());
  EXPECT_LT(output.written(), picture.size());
  // A later send queues behind it, in order.
  output.send("end");
  std::string arrived;
  for (int round = 0; round < 10000 && !output.idle(); ++round) {
    arrived += terminal.readNow();
    output.flush();
  }
  arrived += terminal.readNow();
  EXPECT_TRUE(output.idle());
  EXPECT_EQ(output.written(), picture.size() + 3);
  ASSERT_EQ(arrived.size(), picture.size() + 3);
  EXPECT_TRUE(arrived == picture + "end");
}

TEST(TerminalOutput, ATerminalThatIsGoneIsBroken) {
  StalledTerminal terminal;
  ASSERT_NE(terminal.writer, -1);
  TerminalOutput output(terminal.writer);
  output.send("seen");
  EXPECT_TRUE(output.idle());
  ::close(terminal.reader);
  terminal.reader = -1;
  output.send("lost");
  EXPECT_TRUE(output.broken());
}

}  // namespace
}  // namespace duomaze
