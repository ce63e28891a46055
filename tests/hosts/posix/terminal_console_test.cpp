#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "hosts/posix/TerminalConsole.h"

namespace duomaze {
namespace {

// A pipe whose both ends close with the test.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    closeWriteEnd();
    ::close(ends[0]);
  }
  void write(std::string_view bytes) const {
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeWriteEnd() {
    if (ends[1] >= 0) {
      ::close(ends[1]);
      ends[1] = -1;
    }
  }
  [[nodiscard]] std::string readAll() const {
    std::string text;
    char buffer[256];
    ssize_t got = 0;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }
  int ends[2] = {-1, -1};
};

class PipedConsoleTest : public testing::Test {
 protected:
  Pipe input;
  Pipe output;
  Pipe error;
  TerminalConsole console{input.ends[0], output.ends[1], error.ends[1]};

  std::string shown() {
    output.closeWriteEnd();
    return output.readAll();
  }
};

TEST_F(PipedConsoleTest, ShowsCodePage437AsUtf8) {
  console.write(
      "dr\x81"
      "cken \xdb\n");
  console.writeError("f\xc3\xbcr\n");
  EXPECT_EQ(shown(),
            "dr\xc3\xbc"
            "cken \xe2\x96\x88\n");
  error.closeWriteEnd();
  EXPECT_EQ(error.readAll(), "f\xc3\xbcr\n");
}

TEST_F(PipedConsoleTest, ReadsLinesAndShowsThemAsTyped) {
  // Input that is not a terminal has no echo, so the console shows the lines itself.
  input.write("1000000\n5,6\r\ngr\xc3\xbc\n");
  input.closeWriteEnd();
  EXPECT_EQ(console.readLine(), "1000000");
  EXPECT_EQ(console.readLine(), "5,6");
  EXPECT_EQ(console.readLine(), "gr\x81");
  EXPECT_EQ(console.readLine(), std::nullopt);
  EXPECT_EQ(shown(), "1000000\n5,6\ngr\xc3\xbc\n\n");
  EXPECT_FALSE(console.inputIsTerminal());
}

TEST_F(PipedConsoleTest, LastLineWithoutLineEndIsStillALine) {
  input.write("12");
  input.closeWriteEnd();
  EXPECT_EQ(console.readLine(), "12");
  EXPECT_EQ(console.readLine(), std::nullopt);
}

// The program's side of a pseudo-terminal, with the typing side kept by the test.
class TerminalConsoleTest : public testing::Test {
 protected:
  void SetUp() override {
    typing = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(typing, 0);
    ASSERT_EQ(::grantpt(typing), 0);
    ASSERT_EQ(::unlockpt(typing), 0);
    program = ::open(::ptsname(typing), O_RDWR | O_NOCTTY);
    ASSERT_GE(program, 0);
  }
  void TearDown() override {
    ::close(program);
    ::close(typing);
  }
  void type(std::string_view keys) const {
    ASSERT_EQ(::write(typing, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Bytes typed reach the program's side a moment later; waits until a whole line has.
  void waitForTypedLine() const {
    int waiting = 0;
    for (int tries = 0; tries < 500 && waiting == 0; ++tries) {
      ASSERT_EQ(::ioctl(program, FIONREAD, &waiting), 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(waiting, 0);
  }
  // Waits until the terminal no longer edits lines, that is, until a key wait has begun.
  void waitForRawInput() const {
    for (int tries = 0; tries < 500 && (settings().c_lflag & ICANON) != 0; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(settings().c_lflag & ICANON, 0U);
  }
  [[nodiscard]] termios settings() const {
    termios now{};
    EXPECT_EQ(::tcgetattr(program, &now), 0);
    return now;
  }

  int typing = -1;
  int program = -1;
};

TEST_F(TerminalConsoleTest, LinesComeWithTheTerminalsOwnEditing) {
  const TerminalConsole console(program, program, program);
  EXPECT_TRUE(console.inputIsTerminal());
  type(
      "12\x7f"
      "5\r");  // Backspace removes the 2; Enter ends the line
  EXPECT_EQ(console.readLine(), "15");
}

TEST_F(TerminalConsoleTest, KeyWaitTakesOneKeyTypedAfterItBeganAndRestoresTheTerminal) {
  const TerminalConsole console(program, program, program);
  const termios before = settings();
  type("ab\r");  // typed before the wait: dropped
  waitForTypedLine();
  auto waited = std::async(std::launch::async, [&console] { console.waitForKey(); });
  waitForRawInput();
  EXPECT_EQ(waited.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  type("\x1b[A");  // one key, several bytes
  ASSERT_EQ(waited.wait_for(std::chrono::seconds(5)), std::future_status::ready);

  const termios after = settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  // Nothing of the key is left for the next reader, and the key was not echoed.
  type("7\r");
  EXPECT_EQ(console.readLine(), "7");
}

}  // namespace
}  // namespace duomaze
