#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace duomaze {

// Reads the commands and numbers of a draw string from left to right. Blanks and tabs are
// skipped everywhere, even between the digits of a number. Anything malformed is error 5.
class DrawStringReader {
 public:
  explicit DrawStringReader(std::string_view text) : text_(text) {}

  // The next command letter in upper case, or nothing at the end of the text. Semicolons
  // between commands are skipped; any other character that is not a letter is error 5.
  [[nodiscard]] std::optional<char> nextCommand();

  // The number after a command letter, or nothing when another letter, a semicolon (which is
  // consumed) or the end of the text follows.
  [[nodiscard]] std::optional<int> optionalNumber();
  // As optionalNumber, but a missing number is error 5.
  [[nodiscard]] int requiredNumber();

  // Whether the number about to be read starts with a sign.
  [[nodiscard]] bool signFollows();
  // The given character (a comma, or the A after T) must come next; it is consumed.
  void expect(char wanted);

 private:
  void skipBlanks();
  [[nodiscard]] bool atEnd() const { return position_ >= text_.size(); }
  [[nodiscard]] char peek() const { return text_[position_]; }
  [[nodiscard]] int readNumber();

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace duomaze
