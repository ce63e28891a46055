#include "hosts/terminal/KeyDecoder.h"

#include <optional>

#include "input/KeyStrings.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

constexpr char kEscapeByte = '\x1b';
constexpr unsigned char kDeleteByte = 0x7F;

// The parts of a control sequence, after "ESC [": parameter bytes, intermediate bytes, and the
// final byte that ends it.
bool isParameter(unsigned char byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool isIntermediate(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool isFinal(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

std::optional<std::string> cursorKey(char final) {
  switch (final) {
    case 'A':
      return std::string(keys::kUp);
    case 'B':
      return std::string(keys::kDown);
    case 'C':
      return std::string(keys::kRight);
    case 'D':
      return std::string(keys::kLeft);
    case 'H':
      return keys::extendedKey(keys::kScanHome);
    case 'F':
      return keys::extendedKey(keys::kScanEnd);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return keys::extendedKey(keys::kScanF1 + (final - 'P'));
    default:
      return std::nullopt;
  }
}

// "ESC [ n ~": the editing keys and the function keys by their number.
std::optional<std::string> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return keys::extendedKey(keys::kScanHome);
    case 2:
      return keys::extendedKey(keys::kScanInsert);
    case 3:
      return keys::extendedKey(keys::kScanDelete);
    case 4:
    case 8:
      return keys::extendedKey(keys::kScanEnd);
    case 5:
      return keys::extendedKey(keys::kScanPageUp);
    case 6:
      return keys::extendedKey(keys::kScanPageDown);
    case 23:
      return keys::extendedKey(keys::kScanF11);
    case 24:
      return keys::extendedKey(keys::kScanF12);
    default:
      break;
  }
  if (number >= 11 && number <= 15) {  // F1 to F5
    return keys::extendedKey(keys::kScanF1 + number - 11);
  }
  if (number >= 17 && number <= 21) {  // F6 to F10
    return keys::extendedKey(keys::kScanF1 + 5 + number - 17);
  }
  return std::nullopt;
}

// A whole control sequence: its parameter bytes (intermediates make it unknown) and its final.
std::optional<std::string> controlSequenceKey(std::string_view parameters, bool intermediates,
                                              char final) {
  if (intermediates ||
      (!parameters.empty() && (parameters.front() < '0' || parameters.front() > ';'))) {
    return std::nullopt;  // private sequences: mouse reports, answers to queries
  }
  // The first parameter; a modifier after ';' (Shift, Ctrl, Alt) does not change the key.
  int first = 0;
  bool hasFirst = false;
  for (const char c : parameters) {
    if (c == ';') {
      break;
    }
    if (c < '0' || c > '9' || first > 999) {
      return std::nullopt;
    }
    first = first * 10 + (c - '0');
    hasFirst = true;
  }
  if (final == '~') {
    return hasFirst ? tildeKey(first) : std::nullopt;
  }
  return cursorKey(final);
}

// "ESC O x": cursor keys in application mode, F1 to F4, and the keypad in application mode.
std::optional<std::string> singleShiftKey(char final) {
  if (final >= 'p' && final <= 'y') {
    return keys::characterKey('0' + (final - 'p'));
  }
  switch (final) {
    case 'M':
      return std::string(keys::kEnter);
    case 'k':
      return std::string("+");
    case 'm':
      return std::string("-");
    case 'j':
      return std::string("*");
    case 'o':
      return std::string("/");
    case 'n':
      return std::string(".");
    case 'X':
      return std::string("=");
    default:
      return cursorKey(final);
  }
}

// The length of the UTF-8 sequence a lead byte begins; 0 for a byte that begins none.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

class Decoder {
 public:
  Decoder(std::string_view bytes, bool settled) : bytes_(bytes), settled_(settled) {}

  DecodedKeys run() {
    while (at_ < bytes_.size()) {
      if (!step()) {
        break;
      }
    }
    result_.consumed = at_;
    return std::move(result_);
  }

 private:
  [[nodiscard]] unsigned char byteAt(std::size_t index) const {
    return static_cast<unsigned char>(bytes_[index]);
  }
  void emit(std::optional<std::string> key) {
    if (key) {
      result_.keys.push_back(std::move(*key));
    }
  }

  // Decodes what begins at at_; false when it may be unfinished and has to wait for more.
  bool step() {
    const unsigned char byte = byteAt(at_);
    if (byte == static_cast<unsigned char>(kEscapeByte)) {
      return escape();
    }
    if (byte == kDeleteByte || byte == keys::kBackspaceCode) {
      emit(std::string(keys::kBackspace));
    } else if (byte == '\r' || byte == '\n') {
      emit(std::string(keys::kEnter));
    } else if (byte < 0x80) {
      emit(keys::characterKey(byte));
    } else {
      return utf8();
    }
    ++at_;
    return true;
  }

  bool escape() {
    if (at_ + 1 >= bytes_.size()) {
      if (!settled_) {
        return false;
      }
      emit(std::string(keys::kEscape));
      ++at_;
      return true;
    }
    const char next = bytes_[at_ + 1];
    if (next == '[') {
      return controlSequence();
    }
    if (next == 'O') {
      return singleShift();
    }
    if (next == kEscapeByte) {
      // The first of two is the key itself; the second may begin a sequence.
      emit(std::string(keys::kEscape));
      ++at_;
      return true;
    }
    // Alt with a key: the key.
    ++at_;
    return true;
  }

  bool controlSequence() {
    std::size_t index = at_ + 2;
    // The Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
    if (index < bytes_.size() && bytes_[index] == '[') {
      if (index + 1 >= bytes_.size()) {
        return unfinished();
      }
      const char final = bytes_[index + 1];
      if (final >= 'A' && final <= 'E') {
        emit(keys::extendedKey(keys::kScanF1 + (final - 'A')));
        at_ = index + 2;
        return true;
      }
      at_ = index + 1;  // not a key: what follows is read on its own
      return true;
    }
    const std::size_t parametersStart = index;
    while (index < bytes_.size() && isParameter(byteAt(index))) {
      ++index;
    }
    const std::size_t parametersEnd = index;
    while (index < bytes_.size() && isIntermediate(byteAt(index))) {
      ++index;
    }
    if (index >= bytes_.size()) {
      return unfinished();
    }
    if (!isFinal(byteAt(index))) {
      // Broken off: the sequence so far goes, the byte that broke it is read on its own.
      at_ = index;
      return true;
    }
    emit(controlSequenceKey(bytes_.substr(parametersStart, parametersEnd - parametersStart),
                            index != parametersEnd, bytes_[index]));
    at_ = index + 1;
    return true;
  }

  bool singleShift() {
    const std::size_t index = at_ + 2;
    if (index >= bytes_.size()) {
      if (!settled_) {
        return false;
      }
      // Alt+O: the letter.
      ++at_;
      return true;
    }
    if (!isFinal(byteAt(index))) {
      at_ = index;
      return true;
    }
    emit(singleShiftKey(bytes_[index]));
    at_ = index + 1;
    return true;
  }

  // A sequence that ends with the bytes: it waits for more, or goes when nothing more comes.
  bool unfinished() {
    if (!settled_) {
      return false;
    }
    at_ = bytes_.size();
    return true;
  }

  bool utf8() {
    const std::size_t length = utf8Length(byteAt(at_));
    if (length == 0) {
      ++at_;  // a stray byte of no character
      return true;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (at_ + k >= bytes_.size()) {
        return unfinished();
      }
      if ((byteAt(at_ + k) & 0xC0U) != 0x80U) {
        at_ += k;  // broken off: the byte that broke it is read on its own
        return true;
      }
    }
    std::size_t read = 0;
    const std::string_view sequence = bytes_.substr(at_, length);
    if (const std::optional<char32_t> codePoint = decodeUtf8(sequence, read);
        codePoint && read == length) {
      if (const std::optional<std::uint8_t> character = unicodeToCp437(*codePoint)) {
        emit(keys::characterKey(*character));
      }
    }
    at_ += length;
    return true;
  }

  std::string_view bytes_;
  bool settled_;
  std::size_t at_ = 0;
  DecodedKeys result_;
};

}  // namespace

DecodedKeys decodeKeys(std::string_view bytes, bool settled) {
  return Decoder(bytes, settled).run();
}

}  // namespace duomaze
