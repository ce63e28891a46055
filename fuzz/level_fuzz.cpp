// Level files: loadLevel and drawLevel on arbitrary bytes. A run-time error is a normal outcome.
#include "FuzzFolder.h"
#include "maze/LoadLevel.h"
#include "platform/headless/HeadlessHost.h"
#include "render/DrawLevel.h"
#include "screen/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace duomaze;
  writeFuzzFile("lvl01.dat", data, size);
  HeadlessHost host;
  Services services(host, fuzzFolder());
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
