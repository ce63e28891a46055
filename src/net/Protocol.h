#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace duomaze {

// The protocol of docs/online-protocol.md: text messages of at most 128 printable ASCII bytes,
// a verb and a fixed list of fields for each verb, parsed strictly.
inline constexpr std::string_view kProtocolVersion = "1";
inline constexpr std::string_view kWebSocketSubprotocol = "duomaze.1";
inline constexpr std::string_view kWebSocketPath = "/play";
inline constexpr std::size_t kMaxMessageBytes = 128;
// The most keys one pass carries; later presses go into the pass after.
inline constexpr std::size_t kMaxKeysPerPass = 12;

// Who sends a message: the verbs of each direction differ.
enum class Sender { Client, Server };

struct Message {
  std::string verb;
  std::vector<std::string> fields;
  friend bool operator==(const Message&, const Message&) = default;
};

// The message, or nullopt with `why` set when it breaks the grammar: too long, a byte outside
// printable ASCII, a doubled or outer space, an unknown verb, the wrong number of fields, a
// field of the wrong form.
[[nodiscard]] std::optional<Message> parseMessage(std::string_view text, Sender sender,
                                                  std::string* why = nullptr);
// The verb and its fields joined by spaces. The fields must be well formed.
[[nodiscard]] std::string formatMessage(const Message& message);

// The fields' forms.
[[nodiscard]] bool isRoomCode(std::string_view text);   // 8 of 23456789ABCDEFGHJKLMNPQRSTUVWXYZ
[[nodiscard]] bool isSeatToken(std::string_view text);  // 32 lowercase hex digits
[[nodiscard]] bool isDigest(std::string_view text);     // 64 lowercase hex digits
[[nodiscard]] bool isStateHash(std::string_view text);  // 8 lowercase hex digits
// A decimal number without sign or leading zero, within [0, maximum].
[[nodiscard]] std::optional<std::uint64_t> parseCount(std::string_view text, std::uint64_t maximum);
// A room code as a person types it (either case, with or without the dash, blanks around it),
// as the 8 characters the protocol sends; nullopt when it cannot be one.
[[nodiscard]] std::optional<std::string> normalizeRoomCode(std::string_view typed);
// "ABCDEFGH" as people read it: "ABCD-EFGH".
[[nodiscard]] std::string displayRoomCode(std::string_view code);
// A line typed at the prompt as one word of a message, and back (see docs/online-protocol.md).
[[nodiscard]] std::string escapeLine(std::string_view cp437);
[[nodiscard]] std::optional<std::string> unescapeLine(std::string_view word);

}  // namespace duomaze
