/*
 * Tests how key-down events and window text become the game's key strings. actionForKeyDown judges
 * one event alone: control keys give single bytes, cursor and function keys give NUL plus a scan
 * code, and the keypad without NumLock acts as a second cursor block. Letters, NumLock digits and
 * modifiers give nothing there, since they arrive as text. KeyTranslator joins keyDown, text and
 * endOfEvents into presses sent to a KeySink, and a keypad key waits until its text or a later
 * event settles it. With bindings and setPlaying(true), bound keys send their action's key string,
 * and keyStringsForText turns UTF-8 into one code page 437 byte per character.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "input/KeyTranslator.h"
#include "input/KeysConfig.h"

namespace duomaze {
namespace {

// Builds an extended key's string, a NUL followed by the scan code: ext(72) is {0, 72}. Codes
// above 127, such as 133, keep their low eight bits in the char.
std::string ext(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

struct KeyCase {
  const char* name;
  KeyDown key;
  std::string keyString;  // empty: no key press
};

class KeyDownTest : public testing::TestWithParam<KeyCase> {};

// A press compares the whole KeyAction, both its kind and its string.
TEST_P(KeyDownTest, GivesThePcKeyString) {
  const KeyAction action = actionForKeyDown(GetParam().key);
  if (GetParam().keyString.empty()) {
    EXPECT_EQ(action.kind, KeyAction::Kind::None);
  } else {
    EXPECT_EQ(action, (KeyAction{KeyAction::Kind::Press, GetParam().keyString}));
  }
}

// The lambda names each instance after its case, so a case name must be a valid test name without
// spaces. Keypad 5 has no cursor meaning and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDownTest,
    testing::Values(
        KeyCase{"Escape", {usb::kEscape}, "\x1b"}, KeyCase{"Enter", {usb::kEnter}, "\r"},
        KeyCase{"KeypadEnter", {usb::kKeypadEnter}, "\r"},
        KeyCase{"Backspace", {usb::kBackspace}, "\b"}, KeyCase{"Tab", {usb::kTab}, "\t"},
        KeyCase{"Up", {usb::kUp}, ext(72)}, KeyCase{"Down", {usb::kDown}, ext(80)},
        KeyCase{"Left", {usb::kLeft}, ext(75)}, KeyCase{"Right", {usb::kRight}, ext(77)},
        KeyCase{"Home", {usb::kHome}, ext(71)}, KeyCase{"End", {usb::kEnd}, ext(79)},
        KeyCase{"PageUp", {usb::kPageUp}, ext(73)}, KeyCase{"PageDown", {usb::kPageDown}, ext(81)},
        KeyCase{"Insert", {usb::kInsert}, ext(82)}, KeyCase{"Delete", {usb::kDelete}, ext(83)},
        KeyCase{"F1", {usb::kF1}, ext(59)}, KeyCase{"F10", {usb::kF1 + 9}, ext(68)},
        KeyCase{"F11", {usb::kF11}, ext(133)},
        // The cursor block repeats its keys while held, and so does the game's key string.
        KeyCase{"RepeatedLeft", {usb::kLeft, false, false, true}, ext(75)},
        // The keypad without NumLock is a second cursor block.
        KeyCase{"Keypad8", {usb::kKeypad1 + 7}, ext(72)},
        KeyCase{"Keypad2", {usb::kKeypad1 + 1}, ext(80)},
        KeyCase{"Keypad4", {usb::kKeypad1 + 3}, ext(75)},
        KeyCase{"Keypad6", {usb::kKeypad1 + 5}, ext(77)},
        KeyCase{"Keypad7", {usb::kKeypad1 + 6}, ext(71)},
        KeyCase{"Keypad9", {usb::kKeypad9}, ext(73)}, KeyCase{"Keypad1", {usb::kKeypad1}, ext(79)},
        KeyCase{"Keypad3", {usb::kKeypad1 + 2}, ext(81)},
        KeyCase{"Keypad0", {usb::kKeypad0}, ext(82)},
        KeyCase{"KeypadPeriod", {usb::kKeypadPeriod}, ext(83)},
        KeyCase{"Keypad5", {usb::kKeypad5}, ""},
        // With NumLock on the keypad types digits, which come as text.
        KeyCase{"Keypad8NumLock", {usb::kKeypad1 + 7, true}, ""},
        // Letters come as text, which knows the layout.
        KeyCase{"LetterA", {usb::kA}, ""}, KeyCase{"LeftControl", {usb::kLeftControl}, ""}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// Alt+Enter toggles only on the first event. The repeated event gives None, so a held Alt+Enter
// switches once.
TEST(KeyDownTest, AltEnterSwitchesFullScreenOnceWhileHeld) {
  for (const int enter : {usb::kEnter, usb::kKeypadEnter}) {
    EXPECT_EQ(actionForKeyDown({enter, false, true, false}).kind,
              KeyAction::Kind::ToggleFullScreen);
    EXPECT_EQ(actionForKeyDown({enter, false, true, true}).kind, KeyAction::Kind::None);
  }
}

// The screenshot action carries an empty key string, and its repeat gives None.
TEST(KeyDownTest, F12TakesOneScreenshotWhileHeldAndGivesNoKey) {
  EXPECT_EQ(actionForKeyDown({usb::kF12}), (KeyAction{KeyAction::Kind::Screenshot, {}}));
  EXPECT_EQ(actionForKeyDown({usb::kF12, false, false, true}).kind, KeyAction::Kind::None);
}

TEST(KeyDownTest, OnlyModifiersAndLocksAreModifierKeys) {
  for (const int usage :
       {usb::kLeftControl, usb::kRightGui, usb::kCapsLock, usb::kNumLock, usb::kScrollLock}) {
    EXPECT_TRUE(isModifierKey(usage)) << usage;
  }
  for (const int usage : {usb::kA, usb::kEscape, usb::kEnter, usb::kKeypad1, usb::kF12}) {
    EXPECT_FALSE(isModifierKey(usage)) << usage;
  }
}

// Copies each key string into the list so it is still there after keyPressed returns.
class RecordingSink final : public KeySink {
 public:
  void keyPressed(std::string_view keyString) override { presses.emplace_back(keyString); }
  std::vector<std::string> presses;
};

// Keypad 8 arrives with NumLock off, yet its text "8" follows. The text wins, and the cursor key
// ext(72) is never sent.
TEST(KeyTranslatorTest, KeypadKeyFollowedByItsDigitGivesOnlyTheDigit) {
  // The lock state of the key event says off, yet the window system typed the digit.
  RecordingSink sink;
  KeyTranslator translator;
  translator.keyDown({usb::kKeypad1 + 7}, &sink);
  translator.text("8", &sink);
  translator.endOfEvents(&sink);
  EXPECT_EQ(sink.presses, std::vector<std::string>{"8"});
}

// Keypad 4 sends nothing at its keyDown. Escape, which has no text, settles it as ext(75) ahead of
// Escape's own press, and endOfEvents settles keypad 6 the same way.
TEST(KeyTranslatorTest, KeypadKeyWithoutTextIsACursorKeyInItsPlace) {
  RecordingSink sink;
  KeyTranslator translator;
  translator.keyDown({usb::kKeypad1 + 3}, &sink);
  EXPECT_TRUE(sink.presses.empty());
  translator.keyDown({usb::kEscape}, &sink);
  translator.keyDown({usb::kKeypad1 + 5}, &sink);
  translator.endOfEvents(&sink);
  EXPECT_EQ(sink.presses, (std::vector<std::string>{ext(75), "\x1b", ext(77)}));
}

// Up is sent at once. The A key sends what its text says, "y", not what its usage says. The two
// UTF-8 bytes become the single code page 437 byte 0x84.
TEST(KeyTranslatorTest, LettersComeFromTextInTheirOrder) {
  RecordingSink sink;
  KeyTranslator translator;
  translator.keyDown({usb::kUp}, &sink);
  translator.keyDown({usb::kA}, &sink);
  translator.text("y", &sink);
  translator.keyDown({usb::kA}, &sink);
  translator.text("\xc3\xa4", &sink);  // a QWERTZ keyboard's key right of L
  translator.endOfEvents(&sink);
  EXPECT_EQ(sink.presses, (std::vector<std::string>{ext(72), "y", "\x84"}));
}

// keyDown returns the action's kind for the caller to act on. Even after endOfEvents no press
// reaches the sink.
TEST(KeyTranslatorTest, ReportsTheFullScreenSwitchWithoutAKeyPress) {
  RecordingSink sink;
  KeyTranslator translator;
  EXPECT_EQ(translator.keyDown({usb::kEnter, false, true}, &sink),
            KeyAction::Kind::ToggleFullScreen);
  translator.endOfEvents(&sink);
  EXPECT_TRUE(sink.presses.empty());
}

// A keypad key pending with no sink is dropped, not kept: a later endOfEvents with a real sink
// delivers nothing.
TEST(KeyTranslatorTest, WithoutASinkEveryPressIsDropped) {
  RecordingSink sink;
  KeyTranslator translator;
  translator.keyDown({usb::kKeypad1 + 7}, nullptr);
  translator.text("q", nullptr);
  translator.endOfEvents(nullptr);
  translator.endOfEvents(&sink);
  EXPECT_TRUE(sink.presses.empty());
}

// A key going down as the window reports it, with its layout's key code.
KeyDown down(int usage, KeyCode keyCode, bool numLock = false) {
  return KeyDown{usage, numLock, false, false, keyCode};
}

// value() throws std::bad_optional_access if the preset name is unknown.
KeyTranslator playing(std::string_view preset) {
  KeyTranslator translator(keyPreset(preset).value());
  translator.setPlaying(true);
  return translator;
}

// In the laptop preset, U sends player 1's up-left string "7", and its text "u" is dropped. W
// sends "w". The expected list shows a shifted "W" passing as text, a W without text sending
// nothing, and the unbound z typing "z". The comma sends ext(80) and drops its text.
TEST(BoundKeysTest, BoundKeyGivesItsActionsKeyStringAndNotItsText) {
  RecordingSink sink;
  KeyTranslator translator = playing("laptop");
  translator.keyDown(down(usb::kA + 20, 'u'), &sink);  // the U key: player 1 up-left
  translator.text("u", &sink);
  translator.keyDown(down(usb::kA + 22, 'w'), &sink);  // player 2 up
  translator.text("w", &sink);
  // Shift or Caps Lock type W, which moves nobody, as it never did.
  translator.keyDown(down(usb::kA + 22, 'w'), &sink);
  translator.text("W", &sink);
  translator.keyDown(down(usb::kA + 22, 'w'), &sink);  // Ctrl+W types nothing
  translator.keyDown(down(usb::kEscape, 27), &sink);   // no text of its own: at once
  translator.keyDown(down(usb::kA + 25, 'z'), &sink);  // unbound, and no key of the game
  translator.text("z", &sink);
  translator.keyDown(down(54, ','), &sink);  // the comma: player 1 down
  translator.text(",", &sink);
  translator.endOfEvents(&sink);
  EXPECT_EQ(sink.presses, (std::vector<std::string>{"7", "w", "W", "\x1b", "z", ext(80)}));
}

// The pause key is tried three ways: the default Pause key, the letter P, and F5. In play its
// first press returns Pause, its repeat returns None, and no press reaches the sink, not even from
// its text.
TEST(PauseKeyTest, PausesInPlayWithoutAPressAndTypesOutOfPlay) {
  struct Case {
    const char* name;
    std::optional<KeyCode> pauseKey;  // the Pause key when empty
    KeyDown key;
    const char* text;  // what the key types, if anything
  };
  for (const Case& c :
       {Case{"Pause", std::nullopt, down(usb::kPause, usageKey(usb::kPause)), nullptr},
        Case{"P", KeyCode{'p'}, down(usb::kA + 15, 'p'), "p"},
        Case{"F5", usageKey(usb::kF1 + 4), down(usb::kF1 + 4, usageKey(usb::kF1 + 4)), nullptr}}) {
    KeyTranslator translator = playing("classic");
    // An empty pauseKey keeps the default Pause key.
    if (c.pauseKey) {
      translator.setPauseKey(*c.pauseKey);
    }
    RecordingSink sink;
    EXPECT_EQ(translator.keyDown(c.key, &sink), KeyAction::Kind::Pause) << c.name;
    KeyDown held = c.key;
    held.repeat = true;
    EXPECT_EQ(translator.keyDown(held, &sink), KeyAction::Kind::None) << c.name;
    if (c.text != nullptr) {
      translator.text(c.text, &sink);
    }
    translator.endOfEvents(&sink);
    EXPECT_TRUE(sink.presses.empty()) << c.name;
    // At the prompt the key types, or does what it always did.
    translator.setPlaying(false);
    // Out of play the same key no longer pauses. A key that types sends its text as a press.
    EXPECT_NE(translator.keyDown(c.key, &sink), KeyAction::Kind::Pause) << c.name;
    if (c.text != nullptr) {
      translator.text(c.text, &sink);
      EXPECT_EQ(sink.presses, std::vector<std::string>{c.text}) << c.name;
    }
  }
}

// In the classic preset, keypad 7 sends "7" and keypad 8 sends ext(72), and the results are the
// same whether NumLock makes the digit text follow or not.
TEST(BoundKeysTest, KeypadGivesPlayerOnesMovesWithNumLockOnOrOff) {
  for (const bool numLock : {false, true}) {
    RecordingSink sink;
    KeyTranslator translator = playing("classic");
    translator.keyDown(down(usb::kKeypad1 + 6, usageKey(usb::kKeypad1 + 6), numLock), &sink);
    if (numLock) {
      translator.text("7", &sink);
    }
    translator.keyDown(down(usb::kKeypad1 + 7, usageKey(usb::kKeypad1 + 7), numLock), &sink);
    if (numLock) {
      translator.text("8", &sink);
    }
    translator.endOfEvents(&sink);
    EXPECT_EQ(sink.presses, (std::vector<std::string>{"7", ext(72)})) << numLock;
  }
}

// applyKeysConfig yields an empty result here, so both lines were accepted. Up, Escape and the
// digit 8 are now unbound, and the test expects all three to send nothing. Home, no key of the
// game, sends its own ext(71). F10 now sends give-up's Escape.
TEST(BoundKeysTest, KeysTheBindingsLeaveOutGiveNoMoves) {
  KeyBindings bindings = keyPreset("classic").value();
  EXPECT_TRUE(applyKeysConfig("p1-up = I\ngive-up = F10\n", bindings).empty());
  KeyTranslator translator(bindings);
  translator.setPlaying(true);
  RecordingSink sink;
  translator.keyDown(down(usb::kUp, usageKey(usb::kUp)), &sink);
  translator.keyDown(down(usb::kEscape, 27), &sink);
  translator.keyDown(down(37, '8'), &sink);  // the digit row's 8
  translator.text("8", &sink);
  translator.keyDown(down(usb::kHome, usageKey(usb::kHome)), &sink);  // no key of the game
  translator.keyDown(down(usb::kF1 + 9, usageKey(usb::kF1 + 9)), &sink);
  translator.endOfEvents(&sink);
  EXPECT_EQ(sink.presses, (std::vector<std::string>{ext(71), "\x1b"}));
}

TEST(BoundKeysTest, AtThePromptKeysTypeAsEver) {
  KeyTranslator translator(keyPreset("laptop").value());
  RecordingSink sink;
  for (const bool inPlay : {false, true, false}) {
    translator.setPlaying(inPlay);
    translator.keyDown(down(usb::kA + 8, 'i'), &sink);
    translator.text("i", &sink);
  }
  translator.endOfEvents(&sink);
  EXPECT_EQ(sink.presses, (std::vector<std::string>{"i", ext(72), "i"}));
}

// The test expects a character without a code page 437 byte to send nothing. A stray invalid byte
// is skipped and the text after it kept. A sequence cut short yields nothing.
TEST(TextKeysTest, EachCharacterIsOnePressInCodePage437) {
  EXPECT_EQ(keyStringsForText("q"), std::vector<std::string>{"q"});
  EXPECT_EQ(keyStringsForText("ab"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(keyStringsForText("\xc3\x9f"), std::vector<std::string>{"\xe1"});  // sharp s
  EXPECT_EQ(keyStringsForText("\xc3\xbc"), std::vector<std::string>{"\x81"});  // u umlaut
  EXPECT_EQ(keyStringsForText("\xe2\x82\xac"), std::vector<std::string>{});    // euro sign
  EXPECT_EQ(keyStringsForText("\xff"
                              "x"),
            std::vector<std::string>{"x"});                          // malformed
  EXPECT_EQ(keyStringsForText("\xc3"), std::vector<std::string>{});  // cut short
}

}  // namespace
}  // namespace duomaze
