/*
 * Checks decodeKeys, which turns the bytes a terminal sends into the game's key strings and
 * reports how many bytes it used. The settled flag says that nothing more came in time: only then
 * does a lone escape become the Escape key, and only then is an unfinished sequence dropped.
 * Without it, the unfinished tail stays unconsumed so the caller can decode it again with the
 * bytes that follow. A table covers single spellings, and a split test checks that decoding in two
 * pieces gives the same keys as decoding the whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/KeyDecoder.h"
#include "input/KeyStrings.h"

namespace duomaze {
namespace {

std::string ext(int scanCode) {
  return keys::extendedKey(scanCode);
}

// consumed is the number of input bytes used up. It is less than the length of bytes when the tail
// might still grow into a key, as in "x\xc3" unsettled, which uses 1 byte.
struct DecodeCase {
  const char* name;
  std::string bytes;
  bool settled;
  std::vector<std::string> keys;
  std::size_t consumed;
};

class KeyDecoderTable : public testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTable, GivesTheGameKeys) {
  const DecodeCase& c = GetParam();
  const DecodedKeys decoded = decodeKeys(c.bytes, c.settled);
  EXPECT_EQ(decoded.keys, c.keys);
  EXPECT_EQ(decoded.consumed, c.consumed);
}

// The cursor keys are copied into std::string so the expected lists compare element by element
// with the decoded keys.
const std::string kEsc = "\x1b";
const std::string kUp(keys::kUp);
const std::string kDown(keys::kDown);
const std::string kLeft(keys::kLeft);
const std::string kRight(keys::kRight);

// Unknown but complete sequences are consumed whole and give no key, so the key after them
// survives: the mouse report is 10 bytes, plus 'd', for 11. A settled, unfinished CSI such as
// "a\x1b[1;" is consumed in full (5 bytes) without a key.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyDecoderTable,
    testing::Values(
        // Characters and the keys with a character of their own.
        DecodeCase{"letters", "wa8", true, {"w", "a", "8"}, 3},
        DecodeCase{"enter_cr_and_lf", "\r\n", true, {"\r", "\r"}, 2},
        DecodeCase{"backspace_del_and_bs", "\x7f\x08", true, {"\b", "\b"}, 2},
        DecodeCase{"tab_and_ctrl_c", "\t\x03", true, {"\t", "\x03"}, 2},
        DecodeCase{"utf8_to_cp437", "\xc3\xa4\xc3\x9f", true, {"\x84", "\xe1"}, 4},
        DecodeCase{"utf8_not_in_cp437_dropped", "\xe2\x82\xacx", true, {"x"}, 4},
        DecodeCase{"utf8_cut_waits", "x\xc3", false, {"x"}, 1},
        DecodeCase{"utf8_broken_keeps_next", "\xc3x", true, {"x"}, 2},
        // Cursor keys, normal and application mode, with modifiers.
        DecodeCase{"cursor_normal",
                   kEsc + "[A" + kEsc + "[B" + kEsc + "[C" + kEsc + "[D",
                   false,
                   {kUp, kDown, kRight, kLeft},
                   12},
        DecodeCase{"cursor_application", kEsc + "OA" + kEsc + "OD", false, {kUp, kLeft}, 6},
        DecodeCase{"cursor_with_ctrl", kEsc + "[1;5C", false, {kRight}, 6},
        // Home, End, PgUp, PgDn, Ins, Del in their several spellings.
        DecodeCase{"home_end_letters",
                   kEsc + "[H" + kEsc + "[F" + kEsc + "OH" + kEsc + "OF",
                   false,
                   {ext(71), ext(79), ext(71), ext(79)},
                   12},
        DecodeCase{"editing_keys_tilde",
                   kEsc + "[1~" + kEsc + "[4~" + kEsc + "[7~" + kEsc + "[8~" + kEsc + "[5~" + kEsc +
                       "[6~" + kEsc + "[2~" + kEsc + "[3~",
                   false,
                   {ext(71), ext(79), ext(71), ext(79), ext(73), ext(81), ext(82), ext(83)},
                   32},
        // Function keys: xterm, VT220, the Linux console.
        DecodeCase{"f1_to_f4_ss3", kEsc + "OP" + kEsc + "OS", false, {ext(59), ext(62)}, 6},
        DecodeCase{"f1_with_shift", kEsc + "[1;2P", false, {ext(59)}, 6},
        DecodeCase{"f5_to_f12_tilde",
                   kEsc + "[15~" + kEsc + "[17~" + kEsc + "[21~" + kEsc + "[23~" + kEsc + "[24~",
                   false,
                   {ext(63), ext(64), ext(68), ext(133), ext(134)},
                   25},
        DecodeCase{"f1_vt220", kEsc + "[11~", false, {ext(59)}, 5},
        DecodeCase{
            "f1_f5_linux_console", kEsc + "[[A" + kEsc + "[[E", false, {ext(59), ext(63)}, 8},
        // The keypad in application mode: digits, Enter, operators.
        DecodeCase{"keypad_application",
                   kEsc + "Op" + kEsc + "Ox" + kEsc + "Oy" + kEsc + "OM" + kEsc + "Ok",
                   false,
                   {"0", "8", "9", "\r", "+"},
                   15},
        // Escape alone: only once nothing followed it in time.
        DecodeCase{"lone_escape_waits", kEsc, false, {}, 0},
        DecodeCase{"lone_escape_settled", kEsc, true, {"\x1b"}, 1},
        DecodeCase{"escape_twice", kEsc + kEsc, true, {"\x1b", "\x1b"}, 2},
        DecodeCase{"escape_then_sequence", kEsc + kEsc + "[A", false, {"\x1b", kUp}, 4},
        DecodeCase{"alt_letter_is_the_letter", kEsc + "d", false, {"d"}, 2},
        // Unfinished sequences wait, and go when nothing more came.
        DecodeCase{"csi_unfinished_waits", "a" + kEsc + "[1;", false, {"a"}, 1},
        DecodeCase{"csi_unfinished_settled_dropped", "a" + kEsc + "[1;", true, {"a"}, 5},
        DecodeCase{"ss3_unfinished_waits", kEsc + "O", false, {}, 0},
        // Unknown sequences give nothing and keep the keys after them.
        DecodeCase{"unknown_csi_final", kEsc + "[99~w", false, {"w"}, 6},
        DecodeCase{"unknown_csi_letter", kEsc + "[Zw", false, {"w"}, 4},
        DecodeCase{"mouse_report", kEsc + "[<0;12;5Md", false, {"d"}, 11},
        DecodeCase{"csi_with_intermediate", kEsc + "[1 qx", false, {"x"}, 6},
        DecodeCase{"csi_broken_by_control", kEsc + "[12\rx", false, {"\r", "x"}, 6},
        DecodeCase{"ss3_unknown", kEsc + "OZq", false, {"q"}, 4},
        DecodeCase{"focus_report", kEsc + "[I" + kEsc + "[Oa", false, {"a"}, 7}),
    [](const testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.name); });

// A terminal's bytes come in pieces of any length: decoded piece by piece, waiting on what may
// go on, they give the keys they give at once.
TEST(KeyDecoder, PiecesGiveTheKeysOfTheWhole) {
  // Mixes every kind of input. Settled, it gives 9 keys: q, Up, the SS3 and console-style function
  // keys, the CP437 a-umlaut, the tilde key, keypad 8, c and the final lone Escape; the unknown
  // "[99~" gives none.
  const std::string whole = "q" + kEsc + "[1;5A" + kEsc + "OP" + "\xc3\xa4" + kEsc + "[[B" + kEsc +
                            "[24~" + kEsc + "Ox" + kEsc + "[99~" + "c" + kEsc;
  const std::vector<std::string> expected = decodeKeys(whole, true).keys;
  ASSERT_EQ(expected.size(), 9U);
  // Splits at every byte, including the empty first piece and the whole string.
  for (std::size_t split = 0; split <= whole.size(); ++split) {
    const DecodedKeys first = decodeKeys(whole.substr(0, split), false);
    std::vector<std::string> got = first.keys;
    // The rest starts at first.consumed, not at the split, so the bytes the first call held back
    // are decoded again together with what followed them.
    const DecodedKeys rest = decodeKeys(whole.substr(first.consumed), true);
    got.insert(got.end(), rest.keys.begin(), rest.keys.end());
    EXPECT_EQ(got, expected) << "split after " << split << " bytes";
  }
}

}  // namespace
}  // namespace duomaze
