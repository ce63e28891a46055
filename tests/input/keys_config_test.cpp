/*
 * Tests the key-binding layer: how key names are read and printed, what the two presets bind, and
 * how a keys.conf text is applied on top of a preset line by line. Table cases start from the
 * classic preset, apply text with applyKeysConfig, then look up each listed key's action and
 * compare the returned warnings in order. Round-trip tests feed formatKeysConfig output into an
 * empty KeyBindings. File-level tests use temporary folders to check the XDG path, the difference
 * between a missing and an unreadable file, the size cap, special file kinds and the cap of twenty
 * shown warnings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "input/KeysConfig.h"
#include "support/HostileEntries.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

// Unwraps with value(), so a misspelt name in a test table throws and fails that test instead of
// silently comparing against nullopt.
KeyCode key(std::string_view name) {
  return keyNamed(name).value();
}

// Returns by value, so each call gives an untouched classic preset to compare against after a
// config has changed another copy.
KeyBindings classic() {
  return keyPreset("classic").value();
}

// Each case checks both directions: parsing gives the code, and printing gives the canonical
// spelling, so "u" and "keypad 8" print back as "U" and "Keypad 8". The bad names show the parser
// takes no aliases ("Enter", "Comma"), no missing space ("Keypad8"), no multi-letter strings,
// blanks or stray bytes.
TEST(KeyNamesTest, ReadsSdlNamesAndGivesThemBack) {
  struct Case {
    std::string_view name;
    KeyCode key;
    std::string_view printed;
  };
  for (const Case& c : {
           Case{"U", 'u', "U"},
           Case{"u", 'u', "U"},
           Case{",", ',', ","},
           Case{"=", '=', "="},
           Case{"\xc3\xa4", 0xE4, "\xc3\xa4"},  // a German keyboard's a-umlaut key
           Case{"Up", usageKey(82), "Up"},
           Case{"keypad 8", usageKey(96), "Keypad 8"},
           Case{"Escape", 27, "Escape"},
           Case{"Space", ' ', "Space"},
           Case{"Return", '\r', "Return"},
           Case{"F10", usageKey(67), "F10"},
           Case{"Right Ctrl", usageKey(228), "Right Ctrl"},
       }) {
    // ASSERT stops the loop here, since checking the printed name of a key that failed to parse
    // would only add noise.
    ASSERT_EQ(keyNamed(c.name), c.key) << c.name;
    EXPECT_EQ(keyName(c.key), c.printed) << c.name;
  }
  for (const std::string_view bad : {"", " ", "Keypad8", "Enter", "Comma", "UU", "\x01", "\xc3"}) {
    EXPECT_EQ(keyNamed(bad), std::nullopt) << bad;
  }
}

// Each row gives a key's action under classic and under laptop, nullopt meaning unbound. Digits,
// cursor and player 2's letters agree in both; U, K, comma and period are bound only in laptop,
// and Z in neither.
TEST(KeyPresetTest, ClassicGivesTheGamesOwnKeysAndLaptopAddsAKeypadOnLetters) {
  const KeyBindings laptop = keyPreset("laptop").value();
  struct Case {
    std::string_view key;
    std::optional<Action> classic;
    std::optional<Action> laptop;
  };
  for (const Case& c : {
           Case{"Up", Action::P1Up, Action::P1Up},
           Case{"Keypad 5", Action::P1Down, Action::P1Down},
           Case{"7", Action::P1UpLeft, Action::P1UpLeft},
           Case{"S", Action::P2Down, Action::P2Down},
           Case{"Y", Action::P2DownLeft, Action::P2DownLeft},
           Case{"Escape", Action::GiveUp, Action::GiveUp},
           Case{"U", std::nullopt, Action::P1UpLeft},
           Case{"K", std::nullopt, Action::P1Down},
           Case{",", std::nullopt, Action::P1Down},
           Case{".", std::nullopt, Action::P1DownRight},
           Case{"Z", std::nullopt, std::nullopt},
       }) {
    EXPECT_EQ(classic().actionOf(key(c.key)), c.classic) << c.key;
    EXPECT_EQ(laptop.actionOf(key(c.key)), c.laptop) << c.key;
  }
  // Every action has a key in both, and the laptop's letters take none from player 2.
  for (const Action action : allActions()) {
    // No action may be left without a key by the classic preset.
    EXPECT_FALSE(classic().keysOf(action).empty()) << actionName(action);
    // Relies on every player 2 action being declared from P2Up onwards; equal key lists show
    // laptop's extra letters take nothing from player 2.
    if (action >= Action::P2Up) {
      EXPECT_EQ(laptop.keysOf(action), classic().keysOf(action)) << actionName(action);
    }
  }
  // An unknown preset name gives nullopt, not a fallback preset.
  EXPECT_EQ(keyPreset("qwerty"), std::nullopt);
}

// Appended to each unknown-action and unknown-key warning; the expected strings below are built by
// concatenation so each case stays short.
const std::string kActionsHint =
    " (actions: p1-up, p1-down, p1-left, p1-right, p1-up-left, p1-up-right, p1-down-left, "
    "p1-down-right, the same with p2-, and give-up)";
const std::string kKeyNamesHint =
    " (names as SDL gives them: U, \",\", Up, Keypad 8, Escape, Space, F5, Right Ctrl)";

// One config text with the state afterwards. Only the listed keys are checked; warnings must match
// exactly and in order, and their line numbers count from 1.
struct ConfigCase {
  const char* name;
  std::string text;
  // Each key's action afterwards (nullopt: unbound).
  std::vector<std::pair<std::string_view, std::optional<Action>>> expected;
  std::vector<std::string> warnings;
};

class KeysConfigTest : public testing::TestWithParam<ConfigCase> {};

// Starting from classic lets a nullopt expectation prove that a preset key was removed from its
// action.
TEST_P(KeysConfigTest, AppliesGoodLinesAndWarnsOfBadOnes) {
  KeyBindings bindings = classic();
  EXPECT_EQ(applyKeysConfig(GetParam().text, bindings), GetParam().warnings);
  for (const auto& [name, action] : GetParam().expected) {
    EXPECT_EQ(bindings.actionOf(key(name)), action) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KeysConfigTest,
    testing::Values(
        ConfigCase{"Empty", "", {{"Up", Action::P1Up}, {"W", Action::P2Up}}, {}},
        ConfigCase{"CommentsAndBlanks",
                   "# my keys\n\n   \t\r\np1-up = I  # instead of the cursor key\n",
                   {{"I", Action::P1Up}, {"W", Action::P2Up}},
                   {}},
        // The line replaces the action's keys; the other actions keep theirs.
        ConfigCase{"LineReplacesItsActionsKeys",
                   "p1-up = I, Keypad 8",
                   {{"I", Action::P1Up},
                    {"Keypad 8", Action::P1Up},
                    {"Up", std::nullopt},
                    {"8", std::nullopt},
                    {"Down", Action::P1Down}},
                   {}},
        ConfigCase{"LinesOfOneActionAddUp",
                   "give-up = F10\ngive-up = Pause\n",
                   {{"F10", Action::GiveUp}, {"Pause", Action::GiveUp}, {"Escape", std::nullopt}},
                   {}},
        ConfigCase{"NoKeyLeavesTheActionWithout", "give-up =", {{"Escape", std::nullopt}}, {}},
        ConfigCase{"CaseAndBlanksDoNotMatter",
                   "  P2-Up=i,KEYPAD 0\r\n",
                   {{"I", Action::P2Up}, {"Keypad 0", Action::P2Up}, {"W", std::nullopt}},
                   {}},
        // The comma separates keys and is a key.
        ConfigCase{"CommaIsAKey",
                   "p1-down = K, ,\np1-down-left = ,, M\n",
                   {{"K", Action::P1Down}, {",", Action::P1DownLeft}, {"M", Action::P1DownLeft}},
                   {"keys.conf:2: , was bound to p1-down on line 1; this later line wins"}},
        ConfigCase{"BadLinesAreLeftOutWhole",
                   "p1-up I\np3-up = W\np1-left = J, Keypad8\np1-right = L,\np2-up = W,,E\n"
                   "p1-down = K\n",
                   {{"I", std::nullopt},
                    {"Up", Action::P1Up},
                    {"J", std::nullopt},
                    {"Left", Action::P1Left},
                    {"L", std::nullopt},
                    {"E", Action::P2UpRight},
                    {"K", Action::P1Down},
                    {"Down", std::nullopt}},
                   {"keys.conf:1: expected ACTION = KEY[, KEY...], found \"p1-up I\"",
                    "keys.conf:2: unknown action \"p3-up\"" + kActionsHint,
                    "keys.conf:3: unknown key name \"Keypad8\"" + kKeyNamesHint,
                    "keys.conf:4: a key name is missing after the last comma",
                    "keys.conf:5: expected a comma after the key \",\""}},
        ConfigCase{"LaterLineWinsAKeyBoundTwice",
                   "p1-up = I\np2-up = I, W\n",
                   {{"I", Action::P2Up}, {"W", Action::P2Up}},
                   {"keys.conf:2: I was bound to p1-up on line 1; this later line wins"}},
        // Taking a key from an action the file leaves alone is worth a word; swapping two
        // actions' keys in the file is not.
        ConfigCase{"KeyTakenFromThePreset",
                   "p1-up = W\n",
                   {{"W", Action::P1Up}},
                   {"keys.conf:1: W was bound to p2-up by the preset; this later line wins"}},
        ConfigCase{"SwapWithinTheFile",
                   "p2-up = X\np2-down = W, S\n",
                   {{"X", Action::P2Up}, {"W", Action::P2Down}},
                   {}},
        // What comes back from the file reaches a terminal: control bytes are shown as ?.
        ConfigCase{"ControlBytesAreNotEchoed",
                   std::string("p1-up = \x1b[2J\n", 13),
                   {{"Up", Action::P1Up}},
                   {"keys.conf:1: unknown key name \"?[2J\"" + kKeyNamesHint}}),
    [](const testing::TestParamInfo<ConfigCase>& param) { return std::string(param.param.name); });

// Printing then reapplying each preset onto empty bindings must give no warnings and equal
// bindings, so the format names every action and every key in a form the parser accepts.
TEST(KeysConfigTest, PrintedBindingsReadBackTheSame) {
  for (const std::string_view preset : keyPresetNames()) {
    const KeyBindings bindings = keyPreset(preset).value();
    KeyBindings empty;
    EXPECT_TRUE(applyKeysConfig(formatKeysConfig(bindings), empty).empty()) << preset;
    EXPECT_EQ(empty, bindings) << preset;
  }
  KeyBindings none = classic();
  none.unbindAction(Action::GiveUp);
  // An unbound action is printed as "give-up =" with nothing after, which the parser reads as an
  // action with no keys.
  EXPECT_NE(formatKeysConfig(none).find("\ngive-up =\n"), std::string::npos);
  // The leading and trailing newlines pin the whole line; the comma key is printed bare and last,
  // which the parser reads as a key, not a separator.
  EXPECT_NE(formatKeysConfig(keyPreset("laptop").value())
                .find("\np1-down = Down, Keypad 2, Keypad 5, 2, 5, K, ,\n"),
            std::string::npos);
}

// The first argument plays XDG_CONFIG_HOME and the second HOME. A null or relative config home
// falls back to HOME/.config; with an empty config home and no home, there is no path at all.
TEST(KeysConfigTest, FileIsFoundWhereXdgSays) {
  EXPECT_EQ(keysConfigPath("/x/conf", "/home/a"),
            std::filesystem::path("/x/conf/duomaze/keys.conf"));
  EXPECT_EQ(keysConfigPath(nullptr, "/home/a"),
            std::filesystem::path("/home/a/.config/duomaze/keys.conf"));
  EXPECT_EQ(keysConfigPath("relative", "/home/a"),
            std::filesystem::path("/home/a/.config/duomaze/keys.conf"));
  EXPECT_EQ(keysConfigPath("", nullptr), std::nullopt);
}

// The folder name joins the run's random seed and the test name so that tests and repeated runs do
// not share files; TearDown removes it whole.
class KeysFileTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("duomaze-keys-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

// A missing file is normal and silent. Passing the folder itself as the path gives one "cannot
// read" warning with the preset intact. A readable file applies its good line and warns once for
// its junk line.
TEST_F(KeysFileTest, MissingFileIsNoWarningUnreadableOneIsOne) {
  const LoadedKeys missing = loadKeys(classic(), folder_ / "keys.conf");
  EXPECT_TRUE(missing.warnings.empty());
  EXPECT_EQ(missing.bindings, classic());

  const LoadedKeys folder = loadKeys(classic(), folder_);
  ASSERT_EQ(folder.warnings.size(), 1U);
  EXPECT_NE(folder.warnings[0].find("cannot read"), std::string::npos);
  EXPECT_EQ(folder.bindings, classic());

  std::ofstream(folder_ / "keys.conf") << "p1-up = I\nnonsense\n";
  const LoadedKeys read = loadKeys(classic(), folder_ / "keys.conf");
  EXPECT_EQ(read.warnings.size(), 1U);
  EXPECT_EQ(read.bindings.actionOf(key("I")), Action::P1Up);
}

// A file of junk shows the first warnings and counts the rest on one line.
TEST(KeysConfigTest, ShowsTwentyWarningsAndCountsTheRest) {
  // Cases around the limit of twenty shown warnings; countLine is the summary expected as one
  // extra entry. For 4711 junk lines, 4711 - 20 gives the 4691 counted.
  struct Case {
    int junkLines;
    std::size_t shown;
    std::string countLine;  // empty: none
  };
  for (const Case& c :
       {Case{19, 19, ""}, Case{20, 20, ""}, Case{21, 20, "keys.conf: 1 more warning not shown"},
        Case{25, 20, "keys.conf: 5 more warnings not shown"},
        Case{4711, 20, "keys.conf: 4691 more warnings not shown"}}) {
    std::string text = "p1-up = I\n";
    for (int line = 0; line < c.junkLines; ++line) {
      text += "junk\n";
    }
    KeyBindings bindings = classic();
    std::vector<std::string> warnings = applyKeysConfig(text, bindings);
    EXPECT_EQ(bindings.actionOf(key("I")), Action::P1Up) << "good lines still hold";
    // The summary line is an extra entry beyond the shown warnings, present only when something
    // was held back.
    ASSERT_EQ(warnings.size(), c.shown + (c.countLine.empty() ? 0 : 1)) << c.junkLines;
    EXPECT_EQ(warnings.front(), "keys.conf:2: expected ACTION = KEY[, KEY...], found \"junk\"");
    EXPECT_EQ(warnings[c.shown - 1], "keys.conf:" + std::to_string(c.shown + 1) +
                                         ": expected ACTION = KEY[, KEY...], found \"junk\"");
    if (!c.countLine.empty()) {
      EXPECT_EQ(warnings.back(), c.countLine);
    }
  }
  // Warnings of keys bound twice count against the same twenty.
  std::string text;
  // Twenty junk lines fill the shown warnings; the following p1-up = W then takes W from p2-up's
  // preset, and that warning is counted, not shown, giving "1 more".
  for (int line = 0; line < 20; ++line) {
    text += "nonsense\n";
  }
  KeyBindings bindings = classic();
  EXPECT_EQ(applyKeysConfig(text + "p1-up = W\n", bindings).back(),
            "keys.conf: 1 more warning not shown");
}

// make builds the entry inside the temporary folder and returns the path that loadKeys is given.
struct KeysFileCase {
  const char* what;
  std::function<std::filesystem::path(const testing_support::TempFolder& folder)> make;
  // The one warning's reason; empty when the file applies without warnings.
  std::string reason;
};

class KeysFileEntryTest : public testing::TestWithParam<KeysFileCase> {};

// The file that starts with these bytes must still apply "p1-up = I" without warning, so they are
// skipped before the first line is read.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Some lines of comment after one binding, to the given size.
std::string paddedKeysFile(std::size_t size) {
  std::string text = "p1-up = I\n";
  while (text.size() < size) {
    // Each pass adds a comment line of at most 60 bytes with its newline, shortened at the end to
    // land exactly on size. With size 100: the binding is 10 bytes, then 59 '#' and a newline
    // reach 70, and 29 '#' and a newline reach 100.
    text += std::string(std::min<std::size_t>(size - text.size(), 60) - 1, '#') + "\n";
  }
  return text;
}

TEST_P(KeysFileEntryTest, AFileThatCannotBeReadIsOneWarningAndThePresetsKeys) {
  const testing_support::TempFolder folder;
  const std::filesystem::path path = GetParam().make(folder);
  const LoadedKeys loaded =
      testing_support::finishedPromptly([&] { return loadKeys(classic(), path); }, path);
  if (GetParam().reason.empty()) {
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{});
    EXPECT_EQ(loaded.bindings.actionOf(key("I")), Action::P1Up);
    return;
  }
  EXPECT_EQ(loaded.warnings,
            std::vector<std::string>{"keys.conf: cannot read " + path.string() + ": " +
                                     GetParam().reason + "; the keys stay as the preset has them"});
  EXPECT_EQ(loaded.bindings, classic());
}

// The symlink case expects the reason of its target, a character device, not of the link. A file
// of exactly kKeysConfigMaxBytes is accepted, and one byte more is refused whole.
INSTANTIATE_TEST_SUITE_P(
    Entries, KeysFileEntryTest,
    testing::Values(KeysFileCase{"namedPipe",
                                 [](const testing_support::TempFolder& f) {
                                   return testing_support::makeFifo(f.path() / "keys.conf");
                                 },
                                 "it is a named pipe"},
                    KeysFileCase{"linkToDevZero",
                                 [](const testing_support::TempFolder& f) {
                                   std::filesystem::create_symlink("/dev/zero",
                                                                   f.path() / "keys.conf");
                                   return f.path() / "keys.conf";
                                 },
                                 "it is a character device"},
                    KeysFileCase{"folder",
                                 [](const testing_support::TempFolder& f) {
                                   std::filesystem::create_directory(f.path() / "keys.conf");
                                   return f.path() / "keys.conf";
                                 },
                                 "it is a folder"},
                    KeysFileCase{"oneByteOverTheCap",
                                 [](const testing_support::TempFolder& f) {
                                   return f.write("keys.conf",
                                                  paddedKeysFile(kKeysConfigMaxBytes + 1));
                                 },
                                 "it is larger than 64 KiB"},
                    KeysFileCase{"exactlyTheCap",
                                 [](const testing_support::TempFolder& f) {
                                   return f.write("keys.conf", paddedKeysFile(kKeysConfigMaxBytes));
                                 },
                                 ""},
                    // Editors on some systems start UTF-8 files with a byte-order mark.
                    KeysFileCase{"byteOrderMark",
                                 [](const testing_support::TempFolder& f) {
                                   return f.write("keys.conf", kByteOrderMark + "p1-up = I\r\n");
                                 },
                                 ""}),
    [](const testing::TestParamInfo<KeysFileCase>& param) {
      return std::string(param.param.what);
    });

TEST(KeysFileContent, AFileOfJunkGivesTwentyWarningsAndACount) {
  const testing_support::TempFolder folder;
  std::string junk;
  for (int line = 0; line < 25; ++line) {
    junk += "\x01junk\n";
  }
  const LoadedKeys loaded = loadKeys(classic(), folder.write("keys.conf", junk));
  ASSERT_EQ(loaded.warnings.size(), 21U);
  EXPECT_EQ(loaded.warnings[19], "keys.conf:20: expected ACTION = KEY[, KEY...], found \"?junk\"");
  EXPECT_EQ(loaded.warnings[20], "keys.conf: 5 more warnings not shown");
  EXPECT_EQ(loaded.bindings, classic());
}

}  // namespace
}  // namespace duomaze
