// What the file service does with files in the game folder that are not plain level or picture
// files: each ends in a run-time error or in the result the game expects, never in a hang, a
// crash or memory in proportion to the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "hosts/headless/HeadlessHost.h"
#include "picture/ShowPicture.h"
#include "screen/Files.h"
#include "screen/Graphics.h"
#include "screen/RuntimeError.h"
#include "screen/Services.h"
#include "support/ErrorCode.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

namespace fs = std::filesystem;
using testing_support::errorCodeOf;
using testing_support::TempFolder;

constexpr int kOpened = 0;
constexpr int kNotFound = -1;

// The run-time error code of an open, kOpened, or for a picture kNotFound.
int textOutcome(FileChannels& files, std::string_view name) {
  try {
    files.openTextFile(name, 1);
  } catch (const RuntimeError& error) {
    return error.code();
  }
  files.closeFile(1);
  return kOpened;
}

int binaryOutcome(FileChannels& files, std::string_view name) {
  try {
    if (files.openBinaryFile(name, 1) == OpenResult::NotFound) {
      return kNotFound;
    }
  } catch (const RuntimeError& error) {
    return error.code();
  }
  files.closeFile(1);
  return kOpened;
}

struct HostileCase {
  const char* what;
  std::function<void(const fs::path& file)> make;
  int asLevel;
  int asPicture;
  // A folder is no candidate of the letter-case lookup, so another spelling finds nothing.
  int asPictureInOtherCase;
};

class HostileFileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFileTest, OpensOnlyRegularFiles) {
  TempFolder folder;
  folder.write("real.dat", "x\r\n");
  GetParam().make(folder.path() / "f.dat");
  FileChannels files(folder.path());
  EXPECT_EQ(textOutcome(files, "f.dat"), GetParam().asLevel);
  EXPECT_EQ(binaryOutcome(files, "f.dat"), GetParam().asPicture);
  EXPECT_EQ(binaryOutcome(files, "F.DAT"), GetParam().asPictureInOtherCase);
}

INSTANTIATE_TEST_SUITE_P(
    GameFolder, HostileFileTest,
    testing::Values(
        HostileCase{"folder", [](const fs::path& f) { fs::create_directory(f); },
                    kPathFileAccessError, kPathFileAccessError, kNotFound},
        // A pipe without a writer: opening it for reading must not wait for one.
        HostileCase{"namedPipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
                    kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
        HostileCase{"device", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
                    kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
        HostileCase{"linkToFolder",
                    [](const fs::path& f) { fs::create_directory_symlink(f.parent_path(), f); },
                    kPathFileAccessError, kPathFileAccessError, kNotFound},
        // Also what a file removed between the lookup and the open looks like to the open.
        HostileCase{"danglingLink",
                    [](const fs::path& f) { fs::create_symlink(f.parent_path() / "gone", f); },
                    kFileNotFound, kNotFound, kNotFound},
        HostileCase{"loopingLink", [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
                    kPathFileAccessError, kPathFileAccessError, kPathFileAccessError},
        HostileCase{"linkToFile",
                    [](const fs::path& f) { fs::create_symlink(f.parent_path() / "real.dat", f); },
                    kOpened, kOpened, kOpened}),
    [](const testing::TestParamInfo<HostileCase>& param) { return param.param.what; });

// A file of the given size whose first bytes are head and whose rest is a hole: no disk space
// is used however large it is.
fs::path sparseFile(const TempFolder& folder, const std::string& name, std::string_view head,
                    std::uintmax_t size) {
  fs::path file = folder.write(name, head);
  fs::resize_file(file, size);
  return file;
}

TEST(HostileFiles, ALineBeyondTheTextLimitStopsWithoutReadingOn) {
  TempFolder folder;
  const std::string limit(32767, 'x');
  folder.write("limit.dat", limit + "\r\n");
  // A line of 100 MB after a short one, and a level of 1 GB without any line end: the reader
  // stops at the byte past the limit and holds no more than that.
  sparseFile(folder, "line.dat", "ok\r\n" + std::string(40000, 'y'), 100'000'000);
  sparseFile(folder, "huge.dat", std::string(40000, 'z'), std::uintmax_t{1} << 30);
  FileChannels files(folder.path());
  files.openTextFile("limit.dat", 1);
  EXPECT_EQ(files.readLine(1), limit);
  files.closeFile(1);
  files.openTextFile("line.dat", 1);
  EXPECT_EQ(files.readLine(1), "ok");
  EXPECT_EQ(errorCodeOf([&] { (void)files.readLine(1); }), kIllegalFunctionCall);
  files.closeFile(1);
  files.openTextFile("huge.dat", 1);
  EXPECT_EQ(errorCodeOf([&] { (void)files.readLine(1); }), kIllegalFunctionCall);
}

TEST(HostileFiles, APictureOfTwoGigabytesIsReadFromItsClampedLength) {
  TempFolder folder;
  std::string header(128, '\0');
  header[1] = 5;
  header[8] = static_cast<char>(319 & 0xFF);
  header[9] = static_cast<char>(319 >> 8);
  header[10] = static_cast<char>(199);
  const fs::path file = sparseFile(folder, "LOST.PCX", header, std::uintmax_t{1} << 31);
  {
    // The length reads as the largest 32-bit value, so the palette marker is sought there.
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(INT32_MAX) - 769);
    out.write("\x0c\xfc\x00\x00", 4);
  }
  HeadlessHost host;
  Services services(host, folder.path());
  setScreenMode(services, ScreenMode::Mode320x200x256);
  PcxDecoderState decoder;
  showPicture(services, decoder, "lost");
  EXPECT_EQ(services.screen.frame.palette[0].red, 63);
  EXPECT_FALSE(services.files.isOpen(1));
}

TEST(HostileFiles, NamesThatAreNotUtf8AreLookedUpByTheirBytes) {
  TempFolder folder;
  folder.write("\xe9t\xe9.dat", "a\r\n");
  folder.write("\xff\xfeLEVEL.DAT", "b\r\n");
  FileChannels files(folder.path());
  files.openTextFile("\xe9t\xe9.dat", 1);
  EXPECT_EQ(files.readLine(1), "a");
  files.closeFile(1);
  files.openTextFile("\xff\xfelevel.dat", 1);
  EXPECT_EQ(files.readLine(1), "b");
  files.closeFile(1);
  EXPECT_EQ(textOutcome(files, "\xc9T\xc9.DAT"), kFileNotFound);  // only a to z fold
}

}  // namespace
}  // namespace duomaze
