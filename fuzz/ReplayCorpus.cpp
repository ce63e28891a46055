// Feeds every file of the given corpus folders to a fuzz target's entry function once, without
// libFuzzer: the plain test run keeps every input that once broke a parser fixed, also on a
// machine without clang. A finding aborts, as it does under the fuzzer.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER...\n";
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[i], error)) {
      if (entry.is_regular_file()) {
        inputs.push_back(entry.path());
      }
    }
    if (error) {
      std::cerr << argv[i] << ": " << error.message() << '\n';
      return 1;
    }
  }
  if (inputs.empty()) {
    std::cerr << "no corpus inputs: every fuzz target keeps at least one seed\n";
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::cerr << input << ": cannot read\n";
      return 1;
    }
    // The name first, so that the input a crash belongs to shows in the test's output.
    std::cout << input.filename().string() << std::endl;
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::cout << inputs.size() << " inputs\n";
  return 0;
}
