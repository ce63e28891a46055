// The lookup rule holds alike for files on disk and files in memory.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "screen/Files.h"
#include "screen/RuntimeError.h"
#include "support/TempFolder.h"

namespace duomaze {
namespace {

using testing_support::TempFolder;

using Contents = std::map<std::string, std::string>;
using MakeChannels = std::function<std::unique_ptr<FileSource>(const Contents&, TempFolder&)>;

// What reading the first line of a name gives: the line, or "error N".
std::string firstLineOf(FileChannels& files, std::string_view name) {
  try {
    files.openTextFile(name, 1);
    std::string line = files.readLine(1);
    files.closeFile(1);
    return line;
  } catch (const RuntimeError& error) {
    files.closeAll();
    return "error " + std::to_string(error.code());
  }
}

class FileSourceTest : public testing::TestWithParam<MakeChannels> {};

TEST_P(FileSourceTest, FindsExactNamesThenSingleLetterCaseMatches) {
  const Contents contents{{"lvl01.dat", "one"},
                          {"Twice.dat", "1"},
                          {"TWICE.dat", "2"},
                          {"LOST.PCX", "picture"},
                          {"\xe9t\xe9", "bytes"}};
  TempFolder folder;
  FileChannels files(GetParam()(contents, folder));
  const std::map<std::string, std::string> expected{{"lvl01.dat", "one"},
                                                    {"LVL01.DAT", "one"},
                                                    {"lost.pcx", "picture"},
                                                    {"TWICE.dat", "2"},
                                                    {"twice.dat", "error 53"},
                                                    {"missing", "error 53"},
                                                    {"\xe9T\xe9", "bytes"},
                                                    {"", "error 52"},
                                                    {std::string("a\0b", 3), "error 64"},
                                                    {"nowhere/lvl01.dat", "error 76"}};
  for (const auto& [name, result] : expected) {
    EXPECT_EQ(firstLineOf(files, name), result) << name;
  }
}

TEST_P(FileSourceTest, ReadsBytesLengthAndPositions) {
  TempFolder folder;
  FileChannels files(GetParam()({{"data.bin", "0123456789"}}, folder));
  ASSERT_EQ(files.openBinaryFile("data.bin", 1), OpenResult::Opened);
  EXPECT_EQ(files.fileLength(1), 10);
  EXPECT_EQ(files.readBytes(1, 4), "0123");
  files.seekPosition(1, 9);
  EXPECT_EQ(files.readBytes(1, 128), "89");
  EXPECT_EQ(files.readBytes(1, 128), "");
}

INSTANTIATE_TEST_SUITE_P(
    Sources, FileSourceTest,
    testing::Values(
        [](const Contents& contents, TempFolder& folder) -> std::unique_ptr<FileSource> {
          for (const auto& [name, bytes] : contents) {
            folder.write(name, bytes);
          }
          return std::make_unique<FolderSource>(folder.path());
        },
        [](const Contents& contents, TempFolder&) -> std::unique_ptr<FileSource> {
          auto memory = std::make_unique<MemorySource>();
          for (const auto& [name, bytes] : contents) {
            memory->add(name, bytes);
          }
          return memory;
        }),
    [](const testing::TestParamInfo<MakeChannels>& param) {
      return param.index == 0 ? std::string("Folder") : std::string("Memory");
    });

}  // namespace
}  // namespace duomaze
