// Level files: loadLevel and drawLevel on arbitrary bytes, handed to the file service from
// memory (the file path on disk is fuzzed by the level checker's target). A run-time error is
// a normal outcome.
#include "hosts/headless/HeadlessHost.h"
#include "maze/LoadLevel.h"
#include "render/DrawLevel.h"
#include "screen/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  auto files = std::make_unique<MemorySource>();
  files->add("lvl01.dat", std::string(reinterpret_cast<const char*>(data), size));
  HeadlessHost host;
  Services services(host, std::move(files));
  MazeGrid grid;
  std::string name = "lvl01.dat";
  MonsterParameterSet parameters{};
  std::array<CellPosition, 3> monsters{};
  std::array<CellPosition, 2> players{};
  try {
    loadLevel(services, grid, name, parameters);
    drawLevel(services, grid, monsters, players);
  } catch (const RuntimeError&) {
  }
  return 0;
}
