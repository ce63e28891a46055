#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace duomaze {

// The terminal the program was started from, through its file descriptors: line input with
// the terminal's own echo and editing, and one key without echo.
class TerminalConsole {
 public:
  TerminalConsole(int input, int output, int error);

  // Code page 437 text, shown as UTF-8.
  void write(std::string_view cp437) const;
  void writeError(std::string_view utf8) const;
  // One line in code page 437 without its line end; nullopt once input has ended.
  [[nodiscard]] std::optional<std::string> readLine() const;
  // Waits for one key press without echo, dropping what was typed before and what the key
  // sent beyond its first byte.
  void waitForKey() const;

  [[nodiscard]] bool inputIsTerminal() const { return inputIsTerminal_; }
  [[nodiscard]] bool outputIsTerminal() const { return outputIsTerminal_; }

 private:
  int input_;
  int output_;
  int error_;
  bool inputIsTerminal_;
  bool outputIsTerminal_;
};

}  // namespace duomaze
