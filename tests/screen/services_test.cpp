/*
 * Checks the run-time services that the game's screen, keyboard, file and error code rest on. Each
 * test drives them through a HeadlessHost that records console text, key waits and delay steps for
 * the test to read back. Services bundles the screen state, keyboard buffer and file channels that
 * free functions such as printItem, pollKey and reportRuntimeError take, so a test builds a host,
 * wraps it in Services, calls a function and then inspects the host. File tests use TempFolder for
 * real files and errorCodeOf to turn a thrown run-time error into its number. Error paths end by
 * throwing ProgramEnd, which the tests catch to read the exit status.
 */
#include "screen/Services.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "hosts/headless/HeadlessHost.h"
#include "input/KeyStrings.h"
#include "screen/Graphics.h"
#include "screen/ProgramEnd.h"
#include "screen/Prompt.h"
#include "screen/Random.h"
#include "screen/RuntimeError.h"
#include "screen/TextOps.h"
#include "screen/TextOutput.h"
#include "support/ErrorCode.h"
#include "support/TempFolder.h"
#include "textmode/Cp437.h"

namespace duomaze {
namespace {

using testing_support::errorCodeOf;
using testing_support::TempFolder;

// Each new generator starts from the same seed, so its sequence does not depend on any generator
// made before it.
TEST(RandomGenerator, StartsTheSameSequenceEveryRun) {
  RandomGenerator random;
  // The values are compared within 5e-7 because they are single-precision results written to seven
  // digits.
  const float expected[] = {0.7055475F, 0.533424F, 0.5795186F, 0.2895625F, 0.301948F};
  for (const float value : expected) {
    EXPECT_NEAR(random.nextRandom(), value, 5e-7F);
  }
  RandomGenerator again;
  // 11837123 / 16777216 is about 0.7055475, the first value of the fixed sequence; scaling by 2^24
  // is exact in float, so EXPECT_EQ can be used.
  EXPECT_EQ(again.nextRandom() * 16777216.0F, 11837123.0F);  // exact: seed / 2^24
}

TEST(TextOperations, FollowTheRunTimeLibrary) {
  // A count beyond the text's length gives the whole text: leftPart("ab", 5) is "ab", whose last
  // character is "b". On empty text both calls stay empty.
  EXPECT_EQ(rightPart(leftPart("ab", 5), 1), "b");
  EXPECT_EQ(rightPart(leftPart("", 5), 1), "");
  EXPECT_EQ(leftPart("abc", 0), "");
  // Positions are 1-based, so start 2 with length 3 takes b, c and d. A length running past the
  // end is cut short, and a start past the end gives empty text.
  EXPECT_EQ(middlePart("abcdef", 2, 3), "bcd");
  EXPECT_EQ(middlePart("abc", 3, 5), "c");
  EXPECT_EQ(middlePart("abc", 9, 1), "");
  // findText answers the 1-based position of the match, 5 for ".PCX" in "LOST.PCX". It answers 0
  // when there is no match or the text is empty.
  EXPECT_EQ(findText("LOST.PCX", ".PCX"), 5);
  EXPECT_EQ(findText("", "a"), 0);
  EXPECT_EQ(findText("abc", "x"), 0);
  // Only ASCII letters are raised; the byte 0x84, above 127, passes through unchanged.
  EXPECT_EQ(upperCase("lost.pcx \x84"), "LOST.PCX \x84");
  EXPECT_EQ(charCode("\x1b"), 27);
  EXPECT_EQ(charOf(65), "A");
  // fixedLength pads with blanks or cuts, so the result always has exactly the asked width.
  EXPECT_EQ(fixedLength("abc", 5), "abc  ");
  EXPECT_EQ(fixedLength("abcdef", 2), "ab");
}

TEST(TextOperations, RefuseNegativeCountsWithError5) {
  // Each call below throws a run-time error with code 5. The refused arguments are a negative
  // count, a start of 0 (positions begin at 1), an empty text for charCode and a code of 256 for
  // charOf.
  EXPECT_EQ(errorCodeOf([] { (void)leftPart("a", -1); }), 5);
  EXPECT_EQ(errorCodeOf([] { (void)rightPart("a", -1); }), 5);
  EXPECT_EQ(errorCodeOf([] { (void)middlePart("a", 0, 1); }), 5);
  EXPECT_EQ(errorCodeOf([] { (void)middlePart("a", 1, -1); }), 5);
  EXPECT_EQ(errorCodeOf([] { (void)charCode(""); }), 5);
  EXPECT_EQ(errorCodeOf([] { (void)charOf(256); }), 5);
  // Joining two 20000-character texts, 40000 in all, also gives code 5, so joined texts have a
  // length ceiling below that.
  EXPECT_EQ(errorCodeOf([] { (void)joinTexts(std::string(20000, 'a'), std::string(20000, 'b')); }),
            5);
}

// Each press is one whole key string: one byte for plain keys, and two for extended ones beginning
// with NUL.
TEST(Keyboard, PollReturnsPressesOldestFirstAndKeepsFifteen) {
  HeadlessHost host;
  Services services(host);
  // An empty buffer polls as empty text without waiting.
  EXPECT_EQ(pollKey(services), "");
  host.pressKey("\x1b");
  // An extended key, NUL followed by a letter, is a single two-byte press and polls back whole.
  host.pressKey(std::string("\0H", 2));
  EXPECT_EQ(pollKey(services), "\x1b");
  EXPECT_EQ(pollKey(services), std::string("\0H", 2));
  // Twenty presses arrive, but only the first fifteen, a to o, are kept; the five newest are lost,
  // not the oldest.
  for (int i = 0; i < 20; ++i) {
    host.pressKey(std::string(1, static_cast<char>('a' + i)));
  }
  std::string polled;
  // Polling until empty text drains the buffer in arrival order.
  for (std::string key = pollKey(services); !key.empty(); key = pollKey(services)) {
    polled += key;
  }
  EXPECT_EQ(polled, "abcdefghijklmno");
}

TEST(TextFiles, LinesEndAtCarriageReturns) {
  TempFolder folder;
  // After the CR ends "A", the LF that follows is skipped, so the second line is "B" rather than a
  // line starting with LF.
  folder.write("crlf.txt", "A\r\nB");
  folder.write("lf.txt", std::string("A\nB\r\n"));
  folder.write("nul.txt", std::string("x\0y\rz", 5));
  FileChannels files(folder.path());

  files.openTextFile("crlf.txt", 1);
  EXPECT_EQ(files.readLine(1), "A");
  EXPECT_EQ(files.readLine(1), "B");
  // A third read finds nothing left and raises the input-past-end error instead of returning empty
  // text.
  EXPECT_EQ(errorCodeOf([&] { files.readLine(1); }), kInputPastEndOfFile);
  files.closeFile(1);

  files.openTextFile("lf.txt", 1);
  // A lone LF does not end a line; it stays inside the text until the final CR ends it.
  EXPECT_EQ(files.readLine(1), "A\nB");
  files.closeFile(1);

  files.openTextFile("nul.txt", 1);
  // NUL bytes are left out of the line, so "x\0y" reads as "xy".
  EXPECT_EQ(files.readLine(1), "xy");
  EXPECT_EQ(files.readLine(1), "z");
  files.closeFile(1);
}

TEST(Files, OpeningFailuresAreRunTimeErrors) {
  TempFolder folder;
  folder.write("level.dat", "x");
  FileChannels files(folder.path());
  // Each way of failing to open maps to its own run-time error: a missing file, an empty name, and
  // a folder that does not exist.
  EXPECT_EQ(errorCodeOf([&] { files.openTextFile("missing.dat", 1); }), kFileNotFound);
  EXPECT_EQ(errorCodeOf([&] { files.openTextFile("", 1); }), kBadFileNameOrNumber);
  EXPECT_EQ(errorCodeOf([&] { files.openTextFile("nowhere/level.dat", 1); }), kPathNotFound);
  files.openTextFile("level.dat", 1);
  // Opening on a channel already in use fails, even for the same file.
  EXPECT_EQ(errorCodeOf([&] { files.openTextFile("level.dat", 1); }), kFileAlreadyOpen);
  files.closeFile(1);
  files.closeFile(1);  // closing a closed channel does nothing
  EXPECT_FALSE(files.isOpen(1));
}

TEST(Files, NamesDifferingOnlyInCaseAreFoundWhenUnambiguous) {
  TempFolder folder;
  folder.write("lost.pcx", "x");
  FileChannels files(folder.path());
  // openBinaryFile reports a missing file through its OpenResult instead of throwing. It finds
  // "lost.pcx" under its upper-case name.
  EXPECT_EQ(files.openBinaryFile("LOST.PCX", 1), OpenResult::Opened);
  files.closeFile(1);
  EXPECT_EQ(files.openBinaryFile("VICTORY.PCX", 1), OpenResult::NotFound);

  folder.write("Twice.dat", "1");
  folder.write("TWICE.dat", "2");
  // When two files differ only in case, neither matches "twice.dat", so the lookup reports not
  // found rather than picking one.
  EXPECT_EQ(errorCodeOf([&] { files.openTextFile("twice.dat", 1); }), kFileNotFound);
  files.openTextFile("TWICE.dat", 1);  // an exact name always wins
  EXPECT_EQ(files.readLine(1), "2");
}

// A folder that cannot be read while looking for a name in another letter case: the German
// error of a failed path or file access, which ends the program with status 0, not an
// exception the program does not expect. Reading a folder needs a file descriptor; with none
// left, opening the folder fails.
TEST(Files, AFolderThatCannotBeReadIsAPathFileAccessError) {
  TempFolder folder;
  folder.write("lvl01.dat", "x");
  FileChannels files(folder.path());
  // A lookup and a failing one with descriptors to spare: the undefined-behaviour sanitizer
  // checks a polymorphic object of a type it has not met before through a pipe of its own,
  // which it cannot open below.
  EXPECT_EQ(lookUpFile(folder.path(), "NONE.DAT"), std::nullopt);
  // An empty name fails with the bad-name error.
  EXPECT_EQ(errorCodeOf([&] { (void)lookUpFile(folder.path(), ""); }), kBadFileNameOrNumber);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest descriptor number not in use; only the number is wanted, so the
  // descriptor is closed again at once.
  const int lowestFree = dup(0);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit none = saved;
  // Every descriptor below that number is in use, so with the soft limit set to it, no new
  // descriptor can be opened, including the one needed to read the folder.
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  // The limit goes back before the error is looked at, for the same reason.
  const int code = errorCodeOf([&] {
    try {
      (void)lookUpFile(folder.path(), "LVL01.DAT");
    } catch (...) {
      setrlimit(RLIMIT_NOFILE, &saved);
      throw;
    }
  });
  // Restores the limit on the path where nothing was thrown too, so later tests keep their
  // descriptors.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(code, kPathFileAccessError);
  // The access error has this message, which the error path prints.
  EXPECT_EQ(errorMessage(code), "Pfad-/Datei-Zugriffsfehler");
  // With descriptors back, the same lookup succeeds and answers the file's real lower-case name.
  EXPECT_EQ(lookUpFile(folder.path(), "LVL01.DAT"), folder.path() / "lvl01.dat");
}

TEST(BinaryFiles, ReadSeekAndLength) {
  TempFolder folder;
  folder.write("ten.bin", "0123456789");
  FileChannels files(folder.path());
  ASSERT_EQ(files.openBinaryFile("ten.bin", 1), OpenResult::Opened);
  // fileLength leaves the read position alone, so the first read still starts at byte 0.
  EXPECT_EQ(files.fileLength(1), 10);
  // readBytes returns at most the asked count, here all ten bytes, and empty text once the end is
  // reached.
  EXPECT_EQ(files.readBytes(1, 128), "0123456789");
  EXPECT_EQ(files.readBytes(1, 128), "");
  // Positions are 1-based: position 3 is the third byte, '2', so the next two bytes are "23".
  files.seekPosition(1, 3);
  EXPECT_EQ(files.readBytes(1, 2), "23");
  // Positions below 1 are refused with the bad-record-number error.
  EXPECT_EQ(errorCodeOf([&] { files.seekPosition(1, 0); }), kBadRecordNumber);
  EXPECT_EQ(errorCodeOf([&] { files.seekPosition(1, -5); }), kBadRecordNumber);
}

TEST(CurrentColour, RangeDependsOnTheMode) {
  HeadlessHost host;
  Services services(host);
  // In the 16-colour mode colours run from 0 to 15, and 16 or a negative value gives code 5. The
  // 256-colour mode widens the range to 0..255.
  setScreenMode(services, ScreenMode::Mode640x480x16);
  setCurrentColour(services.screen, 15);
  EXPECT_EQ(services.screen.currentColour, 15);
  EXPECT_EQ(errorCodeOf([&] { setCurrentColour(services.screen, 16); }), 5);
  EXPECT_EQ(errorCodeOf([&] { setCurrentColour(services.screen, -1); }), 5);
  setScreenMode(services, ScreenMode::Mode320x200x256);
  setCurrentColour(services.screen, 255);
  EXPECT_EQ(services.screen.currentColour, 255);
  EXPECT_EQ(errorCodeOf([&] { setCurrentColour(services.screen, 256); }), 5);
}

TEST(Console, PrintItemPadsZonesAndEndsLines) {
  HeadlessHost host;
  Services services(host);
  // Zones are 14 columns wide from column 1. The 17-character label ends at column 17, so it is
  // padded to the zone at column 29.
  printItem(services, "Player 1 health: ", PrintSeparator::Zone);
  EXPECT_EQ(services.screen.cursor.column, 29);
  // Numbers print with a sign place and a trailing blank: -1 as "-1 " and 3 as " 3 ", with a blank
  // where the sign would be.
  printItem(services, -1.0F, PrintSeparator::EndLine);
  printItem(services, 3.0F, PrintSeparator::EndLine);
  // Adjacent puts the next item straight after this one, so "ab" and "cd" join into "abcd".
  printItem(services, "ab", PrintSeparator::Adjacent);
  printItem(services, "cd", PrintSeparator::EndLine);
  EXPECT_EQ(host.console(), "Player 1 health:            -1 \n 3 \nabcd\n");
}

// One prompt scenario: the lines typed in order, the number promptNumber should return, and how
// often the refusal message should appear.
struct PromptCase {
  std::vector<std::string> lines;
  float value;
  int refusals;
};

class PromptTest : public testing::TestWithParam<PromptCase> {};

TEST_P(PromptTest, AcceptsOneNumberAndRefusesTheRest) {
  HeadlessHost host;
  for (const std::string& line : GetParam().lines) {
    // Lines are typed before Services is built, so promptNumber finds them queued.
    host.typeLine(line);
  }
  Services services(host);
  EXPECT_EQ(promptNumber(services, "Speed:"), GetParam().value);
  std::size_t refusals = 0;
  // Counts each occurrence of the refusal text in the console, one per rejected line; searching
  // again from at + 1 finds the next one.
  for (std::size_t at = host.console().find("Korrigieren Sie die Eingabe"); at != std::string::npos;
       at = host.console().find("Korrigieren Sie die Eingabe", at + 1)) {
    ++refusals;
  }
  EXPECT_EQ(refusals, static_cast<std::size_t>(GetParam().refusals));
}

// Blanks inside a number are ignored (" 1 0" is 10), and an empty line reads as 0. Trailing
// letters, a comma, or a value beyond float range such as 1e39 are refused and asked for again.
INSTANTIATE_TEST_SUITE_P(
    Lines, PromptTest,
    testing::Values(PromptCase{{"1000000"}, 1000000.0F, 0}, PromptCase{{""}, 0.0F, 0},
                    PromptCase{{" 1 0"}, 10.0F, 0}, PromptCase{{"12abc", "7"}, 7.0F, 1},
                    PromptCase{{"5,6", "abc", "10.5"}, 10.5F, 2},
                    PromptCase{{"1e39", "2"}, 2.0F, 1},
                    PromptCase{{"oops"}, 0.0F, 1}));  // the input ends: an empty line

// After a refusal, the message ends its line and the prompt is printed again before the next line
// is read.
TEST(Prompt, ShowsThePromptAgainAfterARefusal) {
  HeadlessHost host;
  host.typeLine("12abc");
  host.typeLine("3");
  Services services(host);
  promptNumber(services, "Speed:");
  EXPECT_EQ(host.console(), "Speed:12abc\nKorrigieren Sie die Eingabe\nSpeed:3\n");
}

// reportRuntimeError does not return; it throws ProgramEnd with status 0 after a single key wait.
TEST(ErrorPath, PrintsTheGermanMessageWaitsForAKeyAndEnds) {
  HeadlessHost host;
  Services services(host);
  int status = -1;
  try {
    reportRuntimeError(services, RuntimeError(kInputPastEndOfFile));
  } catch (const ProgramEnd& end) {
    status = end.exitStatus;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host.keyWaits(), 1);
  // The console gets a blank line, the message with its line, module and address, another blank
  // line and the press-a-key prompt. The error stream gets only the message line.
  EXPECT_EQ(host.console(),
            "\nEingabe nach Dateiende in Zeile Keine Zeilennummer in Modul DUOMAZE  an Adresse "
            "1A2B:003E\n\nBeliebige Taste zum Fortsetzen dr\x81"
            "cken\n");
  EXPECT_EQ(host.errorStream(),
            "Eingabe nach Dateiende in Zeile Keine Zeilennummer in Modul DUOMAZE  an Adresse "
            "1A2B:003E\n");
}

// A key held or repeating when the error comes must not end the wait: the presses that arrive
// during the short pause are emptied from the buffer with the older ones.
TEST(ErrorPath, PausesAndDropsTheKeysThatArriveBeforeTheWait) {
  HeadlessHost host;
  Services services(host);
  // keyPressed puts a key straight into the Services buffer, while host.pressKey hands keys to the
  // host to deliver later.
  services.keyboard.keyPressed("a");        // waiting in the buffer already
  host.pressKey(std::string(keys::kDown));  // arrives during the pause
  host.pressKey(std::string(keys::kDown));
  EXPECT_THROW(reportRuntimeError(services, RuntimeError(kFileNotFound)), ProgramEnd);
  EXPECT_EQ(host.delayStepsSpent(), 2'500'000U);  // 0.25 s at 100 ns a step
  EXPECT_EQ(host.keyWaits(), 1);
  // Pumping the host after the error shows that neither the waiting key nor the two pressed ones
  // remain in the buffer.
  host.pumpEvents(services.keyboard);
  EXPECT_EQ(services.keyboard.size(), 0U);
}

TEST(ErrorPath, NoKeyWaitWhenRedirectedAndMessagesInCodePage437) {
  HeadlessHost host;
  // A redirected console skips both the pause and the key wait, as the zero counts below show.
  host.setConsoleRedirected(true);
  Services services(host);
  EXPECT_THROW(reportRuntimeError(services, RuntimeError(kIllegalFunctionCall)), ProgramEnd);
  EXPECT_EQ(host.keyWaits(), 0);
  EXPECT_EQ(host.delayStepsSpent(), 0U);
  // The console gets the message as code page 437 bytes, while the error stream gets the same
  // message encoded as UTF-8.
  EXPECT_EQ(host.console().rfind("\nUnzul\x84ssiger Funktionsaufruf in ", 0), 0U);
  EXPECT_EQ(host.errorStream().rfind("Unzul\xC3\xA4ssiger Funktionsaufruf", 0), 0U);
  // The literals are split so a hex escape does not run into the following letters, which would
  // otherwise be read as more hex digits.
  EXPECT_EQ(errorMessage(6),
            "\x9A"
            "berlauf");
  EXPECT_EQ(errorMessage(55),
            "Datei bereits ge\x94"
            "ffnet");
}

// endProgram throws ProgramEnd after closing open channels and returning the screen to the
// start-up text mode. The host then shows no frame but keeps the last one shown.
TEST(ProgramEnd, RestoresTheStartupConsoleAndClosesFiles) {
  TempFolder folder;
  folder.write("a.txt", "x");
  HeadlessHost host;
  // This form of Services also takes the folder that file names are resolved in.
  Services services(host, folder.path());
  services.files.openTextFile("a.txt", 1);
  setScreenMode(services, ScreenMode::Mode320x200x256);
  ASSERT_NE(host.shownFrame(), nullptr);
  EXPECT_THROW(endProgram(services), ProgramEnd);
  EXPECT_EQ(host.shownFrame(), nullptr);
  EXPECT_TRUE(host.lastFrameBeforeConsole().has_value());
  EXPECT_FALSE(services.files.isOpen(1));
  EXPECT_EQ(services.screen.mode, ScreenMode::StartupText);
}

// cp437ToUtf8 keeps CR and LF as control characters, though cp437ToUnicode maps other low bytes
// such as 0x01 to symbols.
TEST(Cp437, ConvertsForAUtf8Terminal) {
  EXPECT_EQ(cp437ToUtf8("dr\x81"
                        "cken\r\n"),
            "dr\xC3\xBC"
            "cken\r\n");
  EXPECT_EQ(cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437ToUnicode(0xDB), U'\u2588');
  EXPECT_EQ(unicodeToCp437(U'\u00E4'), 0x84);
  EXPECT_EQ(unicodeToCp437(U'z'), 'z');
  // A character with no code page 437 byte gives an empty optional instead of a substitute byte.
  EXPECT_FALSE(unicodeToCp437(U'\u20AC').has_value());
}

}  // namespace
}  // namespace duomaze
