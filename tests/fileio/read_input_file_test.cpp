// The reader of files the user names: whatever the name leads to, it returns promptly with the
// text of a regular file within the cap, or one clear reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "fileio/ReadInputFile.h"
#include "support/HostileEntries.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// At 16 bytes, the over-the-cap rows and the mark test stay tiny; the reason strings below spell
// out "16 bytes", so they must change with this value.
constexpr std::size_t kCap = 16;

// One table row: how to make the entry, and the exact result readInputFile must give for it.
struct EntryCase {
  // Becomes the test's name through the name generator at the end of the instantiation, so each
  // must be unique and use only letters, digits and underscores.
  const char* what;
  // Makes the entry in the folder and gives the name to read.
  std::function<fs::path(const TempFolder& folder)> make;
  // None on success; every failing row expects empty text, and every successful row an empty
  // error.
  InputFileFailure failure;
  std::string text;   // when read
  std::string error;  // the reason, exactly
};

class ReadInputFileTest : public testing::TestWithParam<EntryCase> {};

// Each row gets a fresh folder, so the fixed names "a" and "link" never meet a leftover entry.
TEST_P(ReadInputFileTest, ReadsRegularFilesWithinTheCapAndRefusesTheRestPromptly) {
  const TempFolder folder;
  const fs::path name = GetParam().make(folder);
  // The read runs inside finishedPromptly, which is also given the name, since returning promptly
  // is part of what is checked.
  const InputFileText read =
      testing_support::finishedPromptly([&] { return readInputFile(name, kCap); }, name);
  // The error is streamed on this check so a wrong kind shows the reason that came with it.
  EXPECT_EQ(read.failure, GetParam().failure) << read.error;
  EXPECT_EQ(read.text, GetParam().text);
  EXPECT_EQ(read.error, GetParam().error);
}

// Makes "link" point at target; create_symlink does not check the target, so dangling and
// self-referring links can be made, and a relative target resolves from the folder.
fs::path linkTo(const TempFolder& folder, const fs::path& target) {
  fs::path link = folder.path() / "link";
  fs::create_symlink(target, link);
  return link;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ReadInputFileTest,
    testing::Values(
        EntryCase{"regular", [](const TempFolder& f) { return f.write("a", "p1-up = I\r\n"); },
                  InputFileFailure::None, "p1-up = I\r\n", ""},
        EntryCase{"empty", [](const TempFolder& f) { return f.write("a", ""); },
                  InputFileFailure::None, "", ""},
        EntryCase{"exactlyTheCap",
                  [](const TempFolder& f) { return f.write("a", std::string(kCap, 'x')); },
                  InputFileFailure::None, std::string(kCap, 'x'), ""},
        EntryCase{"oneByteOverTheCap",
                  [](const TempFolder& f) { return f.write("a", std::string(kCap + 1, 'x')); },
                  InputFileFailure::TooLarge, "", "it is larger than 16 bytes"},
        // A sparse file of a terabyte is refused by its size, without a byte read.
        EntryCase{"terabyte",
                  [](const TempFolder& f) {
                    fs::path file = f.write("a", "");
                    // One shifted left by 40 is 1099511627776 bytes; reading that much would not
                    // be prompt, so the refusal has to come from the stated size.
                    fs::resize_file(file, std::uintmax_t{1} << 40);
                    return file;
                  },
                  InputFileFailure::TooLarge, "", "it is larger than 16 bytes"},
        // Files of /proc state a size of 0 and hold more: the cap holds while reading too.
        EntryCase{"statesNoSizeButHoldsMore",
                  [](const TempFolder&) { return fs::path("/proc/self/status"); },
                  InputFileFailure::TooLarge, "", "it is larger than 16 bytes"},
        EntryCase{"linkToRegular", [](const TempFolder& f) { return linkTo(f, f.write("a", "x")); },
                  InputFileFailure::None, "x", ""},
        EntryCase{"folder", [](const TempFolder& f) { return f.path(); },
                  InputFileFailure::NotAFile, "", "it is a folder"},
        EntryCase{"namedPipeWithoutWriter",
                  [](const TempFolder& f) { return testing_support::makeFifo(f.path() / "fifo"); },
                  InputFileFailure::NotAFile, "", "it is a named pipe"},
        EntryCase{"devNull", [](const TempFolder&) { return fs::path("/dev/null"); },
                  InputFileFailure::NotAFile, "", "it is a character device"},
        EntryCase{"linkToDevZero", [](const TempFolder& f) { return linkTo(f, "/dev/zero"); },
                  InputFileFailure::NotAFile, "", "it is a character device"},
        EntryCase{
            "socket",
            [](const TempFolder& f) { return testing_support::makeSocket(f.path() / "sock"); },
            InputFileFailure::NotAFile, "", "it is a socket"},
        EntryCase{"missing", [](const TempFolder& f) { return f.path() / "none"; },
                  InputFileFailure::Missing, "", "No such file or directory"},
        EntryCase{"danglingLink", [](const TempFolder& f) { return linkTo(f, f.path() / "gone"); },
                  InputFileFailure::Missing, "", "No such file or directory"},
        EntryCase{"loopingLink", [](const TempFolder& f) { return linkTo(f, "link"); },
                  InputFileFailure::Unreadable, "", "Too many levels of symbolic links"},
        EntryCase{"underARegularFile", [](const TempFolder& f) { return f.write("a", "x") / "b"; },
                  InputFileFailure::Unreadable, "", "Not a directory"}),
    [](const testing::TestParamInfo<EntryCase>& param) { return std::string(param.param.what); });

TEST(ReadInputFile, AFileWithoutReadPermissionGivesTheSystemsReason) {
  // Root's effective uid of 0 bypasses the permission bits, so the read would succeed and the
  // check would be meaningless.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  const TempFolder folder;
  const fs::path file = folder.write("a", "x");
  // perms::none clears every read, write and execute bit for owner, group and others.
  fs::permissions(file, fs::perms::none);
  const InputFileText read = readInputFile(file, kCap);
  EXPECT_EQ(read.failure, InputFileFailure::Unreadable);
  // The system's own wording is expected here, as with "No such file or directory" and "Not a
  // directory" in the table.
  EXPECT_EQ(read.error, "Permission denied");
}

TEST(ReadInputFile, SkipsALeadingByteOrderMarkOnlyWhenAskedAndOnlyAtTheStart) {
  const TempFolder folder;
  struct Case {
    std::string bytes;
    ByteOrderMark mark;
    std::string text;
  };
  // The three-byte UTF-8 encoding of U+FEFF.
  const std::string bom = "\xEF\xBB\xBF";
  // Only one leading mark is removed, so two marks leave one; a mark after text or a space stays,
  // a two-byte prefix of it stays, and Keep returns the bytes unchanged.
  for (const Case& c :
       {Case{bom + "1 a\n", ByteOrderMark::Skip, "1 a\n"},
        Case{bom + "1 a\n", ByteOrderMark::Keep, bom + "1 a\n"}, Case{bom, ByteOrderMark::Skip, ""},
        Case{bom + bom, ByteOrderMark::Skip, bom},
        Case{"1 a\n" + bom, ByteOrderMark::Skip, "1 a\n" + bom},
        Case{"\xEF\xBB", ByteOrderMark::Skip, "\xEF\xBB"},
        Case{" " + bom, ByteOrderMark::Skip, " " + bom}}) {
    // Every case writes the same name "a" in one folder.
    const InputFileText read = readInputFile(folder.write("a", c.bytes), kCap, c.mark);
    EXPECT_EQ(read.failure, InputFileFailure::None);
    EXPECT_EQ(read.text, c.text) << c.bytes;
  }
  // The mark counts against the cap: it is part of the file.
  const InputFileText over =
      readInputFile(folder.write("a", bom + std::string(kCap - 2, 'x')), kCap, ByteOrderMark::Skip);
  // 3 mark bytes plus 14 x make 17, one over the cap of 16, although the text after the skip would
  // be only 14 bytes.
  EXPECT_EQ(over.failure, InputFileFailure::TooLarge);
}

TEST(ReadInputFile, SizesReadAsAPersonWritesThem) {
  // A whole number of KiB is written in KiB.
  EXPECT_EQ(byteSizeText(std::size_t{64} * 1024), "64 KiB");
  EXPECT_EQ(byteSizeText(std::size_t{16} * 1024 * 1024), "16 MiB");
  // 1049600 bytes is a whole number of KiB but not of MiB, so it stays 1025 KiB.
  EXPECT_EQ(byteSizeText(std::size_t{1024} * 1024 + 1024), "1025 KiB");
  EXPECT_EQ(byteSizeText(1000), "1000 bytes");
  // 1536 is not a whole number of KiB, so it is written in bytes; so is 1000.
  EXPECT_EQ(byteSizeText(1536), "1536 bytes");
  // One byte takes the singular.
  EXPECT_EQ(byteSizeText(1), "1 byte");
  // Zero takes the plural.
  EXPECT_EQ(byteSizeText(0), "0 bytes");
}

}  // namespace
}  // namespace duomaze
