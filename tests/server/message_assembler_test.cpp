/*
 * Feeds WebSocket fragments, each with its binary and final flags, to the assembler and compares
 * the messages it returns with those expected. A message is returned when its final fragment
 * arrives, or at once when it grows past the limit, cut to one byte over it. The rest of such a
 * message is then dropped.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MessageAssembler.h"

namespace duomaze {
namespace {

struct Piece {
  std::string bytes;
  bool binary = false;
  bool final = true;
};

// Every message the assembler hands on for the pieces, in order.
std::vector<IncomingMessage> assemble(const std::vector<Piece>& pieces, std::size_t limit = 8) {
  MessageAssembler assembler(limit);
  std::vector<IncomingMessage> messages;
  for (const Piece& piece : pieces) {
    if (auto message = assembler.add(piece.bytes, piece.binary, piece.final)) {
      messages.push_back(std::move(*message));
    }
  }
  return messages;
}

struct Case {
  const char* what;
  std::vector<Piece> pieces;
  std::vector<IncomingMessage> expected;
};

TEST(MessageAssembler, JoinsPiecesAndCutsOverLongMessages) {
  // With the default limit of 8, two fragments of 5 bytes pass the limit, so the first 9 bytes are
  // returned at once and the rest up to the final fragment are discarded; the binary flag comes
  // from a message's first fragment only.
  const Case cases[] = {
      {"whole messages", {{"ping"}, {"key a"}}, {{"ping", false}, {"key a", false}}},
      {"an empty message", {{""}}, {{"", false}}},
      {"fragments", {{"ke", false, false}, {"y", false, false}, {" a"}}, {{"key a", false}}},
      {"exactly the limit", {{"12345678"}}, {{"12345678", false}}},
      {"the limit in pieces", {{"1234", false, false}, {"5678"}}, {{"12345678", false}}},
      {"one over, in one piece", {{"123456789"}}, {{"123456789", false}}},
      {"far over, in one piece", {{std::string(1000, 'x')}}, {{std::string(9, 'x'), false}}},
      {"over in pieces: handed on at once, the rest dropped, the next message whole",
       {{"12345", false, false}, {"67890", false, false}, {"more", false, false}, {"end"}, {"ok"}},
       {{"123456789", false}, {"ok", false}}},
      {"binary, whole", {{"ab", true}}, {{"ab", true}}},
      {"binary in its first fragment only", {{"a", true, false}, {"b"}}, {{"ab", true}}},
      {"binary does not stick to the next message",
       {{"a", true}, {"b"}},
       {{"a", true}, {"b", false}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assemble(c.pieces), c.expected) << c.what;
  }
}

TEST(MessageAssembler, NeverHoldsMoreThanOneOverTheLimit) {
  MessageAssembler assembler(128);
  std::optional<IncomingMessage> handed;
  int pieces = 0;
  // Three 50-byte fragments make 150 bytes against a limit of 128, so the third add returns 129
  // bytes; the counter, stepped after that add, reads 3.
  for (; pieces < 1000 && !handed; ++pieces) {
    handed = assembler.add(std::string(50, 'x'), false, false);
  }
  ASSERT_TRUE(handed);
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(handed->text.size(), 129U);
  for (int more = 0; more < 100; ++more) {
    EXPECT_FALSE(assembler.add(std::string(50, 'x'), false, false));
  }
  // The final empty fragment ends the cut message without returning anything, and only then does
  // the next message start fresh.
  EXPECT_FALSE(assembler.add("", false, true));
  EXPECT_EQ(assembler.add("ping", false, true), (IncomingMessage{"ping", false}));
}

}  // namespace
}  // namespace duomaze
