// The letter-case lookup in a game folder of 100,000 files: a name in the wrong case makes it
// read the whole folder. Wall time counts here, since the folder read is system time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "screen/FileSource.h"

namespace duomaze {
namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 100'000;

// The folder, made once for the process and removed at its end.
class CrowdedFolder {
 public:
  CrowdedFolder() : path_(fs::temp_directory_path() / "duomaze-bench-crowded") {
    fs::remove_all(path_);
    fs::create_directories(path_);
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream(path_ / ("file" + std::to_string(i) + ".dat"));
    }
    std::ofstream(path_ / "lvl01.dat") << "level";
  }
  ~CrowdedFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  CrowdedFolder(const CrowdedFolder&) = delete;
  CrowdedFolder& operator=(const CrowdedFolder&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& crowdedFolder() {
  static const CrowdedFolder folder;
  return folder.path();
}

void BM_LookUpByLetterCaseAmong100000Files(benchmark::State& state) {
  const fs::path& folder = crowdedFolder();
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookUpFile(folder, "LVL01.DAT"));
  }
}
BENCHMARK(BM_LookUpByLetterCaseAmong100000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LookUpMissingNameAmong100000Files(benchmark::State& state) {
  const fs::path& folder = crowdedFolder();
  for (auto _ : state) {
    benchmark::DoNotOptimize(lookUpFile(folder, "lvl99.dat"));
  }
}
BENCHMARK(BM_LookUpMissingNameAmong100000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace duomaze
