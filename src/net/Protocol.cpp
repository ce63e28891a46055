/*
 * Parses and formats the wire messages: printable ASCII words joined by single spaces, a verb
 * first, then fields whose forms depend on the verb and on who sends it. parseMessage checks the
 * bytes and spacing first, finds the grammar for the verb and sender, then checks the field count
 * and each field's form. On failure it returns nullopt and, when asked, the reason. formatMessage
 * joins a verb and its fields back with single spaces. The helpers validate room codes, seat
 * tokens, digests, state hashes and counts, normalize a typed room code, and escape a speed-prompt
 * line into one word without spaces.
 */
#include "net/Protocol.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "record/KeyScript.h"

namespace duomaze {

namespace {

constexpr std::string_view kRoomCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::size_t kRoomCodeLength = 8;
// The largest int32 value, so a pass number fits a 32-bit int.
constexpr std::uint64_t kMostPass = 2147483647;
constexpr std::uint64_t kMostSteps = std::numeric_limits<std::int64_t>::max();
constexpr std::string_view kHexDigits = "0123456789abcdef";

// The forms a field can take.
enum class Form {
  Count,        // a decimal count up to kMostSteps
  Pass,         // a pass number, 1 to kMostPass
  PassCount,    // a number of passes or levels, 0 to kMostPass
  Digest,       // SHA
  StateHash,    // HASH
  RoomCode,     // CODE
  SeatToken,    // TOKEN
  Seat,         // 1 or 2
  Key,          // KEY in its one spelling
  Line,         // LINE, escaped
  OneKeyboard,  // the word one-keyboard
  EndHow,       // won, lost, error-N
};

// A verb's fields: the first `count` of `forms` in order; when `optionalLast`, the last of them
// may be left out; `repeat` allows up to that many more fields of the form `forms[count]`;
// `text` takes the rest of the message as one field of at least one word.
struct Grammar {
  std::string_view verb;
  Sender sender;
  std::array<Form, 4> forms{};
  std::size_t count = 0;
  bool optionalLast = false;
  std::size_t repeat = 0;
  bool text = false;
};

// A verb may appear once per sender, as line does. For pass, count 1 with repeat kMaxKeysPerPass
// means a pass number followed by up to that many keys.
constexpr std::array<Grammar, 22> kGrammars = {{
    {"hello", Sender::Client, {Form::Count, Form::Digest}, 2},
    {"create", Sender::Client, {Form::OneKeyboard}, 1, true},
    {"join", Sender::Client, {Form::RoomCode}, 1},
    {"watch", Sender::Client, {Form::RoomCode}, 1},
    {"rejoin", Sender::Client, {Form::RoomCode, Form::SeatToken, Form::Pass}, 3},
    {"line", Sender::Client, {Form::Line}, 1, true},
    {"ready", Sender::Client, {Form::Count}, 1},
    {"key", Sender::Client, {Form::Key}, 1},
    {"hash", Sender::Client, {Form::Pass, Form::PassCount, Form::StateHash}, 3},
    {"end", Sender::Client, {Form::PassCount, Form::PassCount, Form::EndHow, Form::Digest}, 4},
    {"ping", Sender::Client, {}, 0},
    {"leave", Sender::Client, {}, 0},
    {"room",
     Sender::Server,
     {Form::RoomCode, Form::Seat, Form::SeatToken, Form::OneKeyboard},
     4,
     true},
    {"joined", Sender::Server, {}, 0},
    {"watching", Sender::Server, {Form::RoomCode}, 1},
    {"line", Sender::Server, {Form::Line}, 1, true},
    {"start", Sender::Server, {Form::Count, Form::Pass}, 2},
    {"pass", Sender::Server, {Form::Pass, Form::Key}, 1, false, kMaxKeysPerPass},
    {"pause", Sender::Server, {}, 0, false, 0, true},
    {"resume", Sender::Server, {Form::Count}, 1},
    {"over", Sender::Server, {}, 0, false, 0, true},
    {"refused", Sender::Server, {}, 0, false, 0, true},
}};

bool isLowerHex(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), [](char c) {
           return kHexDigits.find(c) != std::string_view::npos;
         });
}

int hexValue(char c) {
  const std::size_t at = kHexDigits.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool isKeyWord(std::string_view word) {
  const std::optional<std::string> keyString = keyStringFromName(word);
  // A name counts only when it maps to a key string whose name is the same word again, which
  // rejects any other spelling that keyStringFromName accepts.
  return keyString && keyNameOf(*keyString) == word;
}

bool isEndHow(std::string_view word) {
  if (word == "won" || word == "lost") {
    return true;
  }
  constexpr std::string_view kError = "error-";
  // "error-0" passes, while "error-" (empty count) and "error-07" (leading zero) fail.
  return word.starts_with(kError) &&
         parseCount(word.substr(kError.size()), std::numeric_limits<std::int32_t>::max());
}

bool hasForm(std::string_view word, Form form) {
  switch (form) {
    case Form::Count:
      return parseCount(word, kMostSteps).has_value();
    case Form::Pass: {
      const std::optional<std::uint64_t> pass = parseCount(word, kMostPass);
      return pass && *pass >= 1;
    }
    case Form::PassCount:
      return parseCount(word, kMostPass).has_value();
    case Form::Digest:
      return isDigest(word);
    case Form::StateHash:
      return isStateHash(word);
    case Form::RoomCode:
      return isRoomCode(word);
    case Form::SeatToken:
      return isSeatToken(word);
    case Form::Seat:
      return word == "1" || word == "2";
    case Form::Key:
      return isKeyWord(word);
    case Form::Line:
      return unescapeLine(word).has_value();
    case Form::OneKeyboard:
      return word == "one-keyboard";
    case Form::EndHow:
      return isEndHow(word);
  }
  // Reached only for a value outside the enumerators.
  return false;
}

const Grammar* findGrammar(std::string_view verb, Sender sender) {
  const auto* found = std::find_if(kGrammars.begin(), kGrammars.end(), [&](const Grammar& g) {
    return g.verb == verb && g.sender == sender;
  });
  return found == kGrammars.end() ? nullptr : found;
}

// Why the text is no message at all, or empty when its bytes and spaces are well formed.
std::string_view lexicalFault(std::string_view text) {
  if (text.empty()) {
    return "empty message";
  }
  if (text.size() > kMaxMessageBytes) {
    return "message over 128 bytes";
  }
  // If char is signed, bytes of 0x80 and above are negative and fail the first test; if it is
  // unsigned, they fail the second, so they are rejected either way.
  if (std::any_of(text.begin(), text.end(), [](char c) { return c < 0x20 || c > 0x7e; })) {
    return "byte outside printable ASCII";
  }
  if (text.front() == ' ' || text.back() == ' ') {
    return "space at the start or the end";
  }
  if (text.find("  ") != std::string_view::npos) {
    return "doubled space";
  }
  return {};
}

// After lexicalFault every word is non-empty. For example, "key a" gives ["key", "a"], and the
// loop runs once more than there are spaces.
std::vector<std::string_view> splitWords(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t blank = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

std::optional<Message> fail(std::string* why, std::string_view reason) {
  if (why != nullptr) {
    *why = reason;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Message> parseMessage(std::string_view text, Sender sender, std::string* why) {
  if (const std::string_view fault = lexicalFault(text); !fault.empty()) {
    return fail(why, fault);
  }
  const std::vector<std::string_view> words = splitWords(text);
  // The split always gives at least one word, so front() exists.
  const Grammar* grammar = findGrammar(words.front(), sender);
  if (grammar == nullptr) {
    return fail(why, "unknown verb " + std::string(words.front()));
  }
  Message message{std::string(words.front()), {}};
  const std::size_t given = words.size() - 1;
  if (grammar->text) {
    if (given == 0) {
      return fail(why, message.verb + " without text");
    }
    // The text is everything after the verb and one space. For example, "pause player 2 left"
    // gives the single field "player 2 left".
    message.fields.emplace_back(text.substr(message.verb.size() + 1));
    return message;
  }
  // For create (count 1, optionalLast) this allows 0 to 1 fields; for room, 3 to 4; for pass, 1 to
  // 1 + kMaxKeysPerPass.
  const std::size_t fewest = grammar->count - (grammar->optionalLast ? 1 : 0);
  const std::size_t most = grammar->count + grammar->repeat;
  if (given < fewest || given > most) {
    return fail(why, "wrong number of fields for " + message.verb);
  }
  for (std::size_t i = 0; i < given; ++i) {
    // Fields beyond the fixed ones repeat the form that follows them in the list.
    const Form form = grammar->forms.at(std::min(i, grammar->count));
    if (!hasForm(words[i + 1], form)) {
      return fail(why, "bad field " + std::to_string(i + 1) + " of " + message.verb);
    }
    message.fields.emplace_back(words[i + 1]);
  }
  return message;
}

std::string formatMessage(const Message& message) {
  std::string text = message.verb;
  for (const std::string& field : message.fields) {
    text += ' ';
    text += field;
  }
  return text;
}

bool isRoomCode(std::string_view text) {
  return text.size() == kRoomCodeLength && std::all_of(text.begin(), text.end(), [](char c) {
           return kRoomCodeAlphabet.find(c) != std::string_view::npos;
         });
}

bool isSeatToken(std::string_view text) {
  return isLowerHex(text, 32);
}

bool isDigest(std::string_view text) {
  return isLowerHex(text, 64);
}

bool isStateHash(std::string_view text) {
  return isLowerHex(text, 8);
}

std::optional<std::uint64_t> parseCount(std::string_view text, std::uint64_t maximum) {
  // Empty text, leading zeros ("07") and any sign or non-digit are refused before conversion, so
  // each value has one spelling; "0" itself passes.
  if (text.empty() || (text.size() > 1 && text.front() == '0') ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  // A run of digits too big for 64 bits comes back as an error from from_chars instead of
  // wrapping.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value > maximum) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::string> normalizeRoomCode(std::string_view typed) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!typed.empty() && isBlank(typed.front())) {
    typed.remove_prefix(1);
  }
  while (!typed.empty() && isBlank(typed.back())) {
    typed.remove_suffix(1);
  }
  constexpr std::size_t kDashAt = kRoomCodeLength / 2;
  std::string code(typed);
  // The dash is removed only at the middle of a nine-character code. For example, "ab3d-ef9h"
  // becomes "AB3DEF9H", while a dash elsewhere leaves the code invalid.
  if (code.size() == kRoomCodeLength + 1 && code[kDashAt] == '-') {
    code.erase(kDashAt, 1);
  }
  std::transform(code.begin(), code.end(), code.begin(), [](char c) {
    // Only ASCII letters are upper-cased; other characters stay as they are for isRoomCode to
    // reject.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  if (!isRoomCode(code)) {
    return std::nullopt;
  }
  return code;
}

std::string displayRoomCode(std::string_view code) {
  // Any other length, such as the empty code before the server answered, comes back unchanged.
  if (code.size() != kRoomCodeLength) {
    return std::string(code);
  }
  return std::string(code.substr(0, kRoomCodeLength / 2)) + "-" +
         std::string(code.substr(kRoomCodeLength / 2));
}

std::string escapeLine(std::string_view cp437) {
  std::string word;
  for (const char c : cp437) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      word += "\\\\";
    } else if (byte < 0x21 || byte > 0x7e) {
      word += "\\x";
      word += kHexDigits[byte >> 4U];
      word += kHexDigits[byte & 0x0fU];
    } else {
      word += c;
    }
  }
  return word;
}

std::optional<std::string> unescapeLine(std::string_view word) {
  std::string line;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    // A signed char above 0x7e reads as negative here and fails the first test, so non-ASCII is
    // refused either way.
    if (c < 0x21 || c > 0x7e) {
      return std::nullopt;
    }
    if (c != '\\') {
      line += c;
      continue;
    }
    if (i + 1 < word.size() && word[i + 1] == '\\') {
      line += '\\';
      ++i;
      continue;
    }
    // A hex escape needs "x" and two digits after the backslash. For example, "\x4" at the end of
    // the word fails because i + 3 reaches its size.
    if (i + 3 >= word.size() || word[i + 1] != 'x') {
      return std::nullopt;
    }
    const int high = hexValue(word[i + 2]);
    const int low = hexValue(word[i + 3]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    const auto byte = static_cast<unsigned char>((high << 4) | low);
    // Each byte has one spelling, so that a line and its word match one to one.
    if (byte >= 0x21 && byte <= 0x7e) {
      return std::nullopt;
    }
    line += static_cast<char>(byte);
    // Skips the x and both digits; the loop's own increment moves past the last of them.
    i += 3;
  }
  return line;
}

}  // namespace duomaze
